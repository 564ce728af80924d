/*
 * A constant answer for Linux: after the death, a test can check what the child left.
 */
#include "testsupport/death_test_child.h"

namespace orvyn::testsupport {

bool DeathTestChildSharesState() {
  return true;
}

}  // namespace orvyn::testsupport
