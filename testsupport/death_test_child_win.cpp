/*
 * A constant answer for Windows, by which a test can leave out checks on the child's leftovers.
 */
#include "testsupport/death_test_child.h"

namespace orvyn::testsupport {

bool DeathTestChildSharesState() {
  return false;
}

}  // namespace orvyn::testsupport
