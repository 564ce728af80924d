/*
 * Answers no outright: a POSIX build is not a Windows program.
 */
#include "testsupport/wine.h"

namespace orvyn::testsupport {

bool RunningUnderWine() {
  return false;
}

}  // namespace orvyn::testsupport
