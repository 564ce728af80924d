/*
 * Answers false without asking, as Linux has no WOW64.
 */
#include "sysinfo/commons/wow64.h"

namespace orvyn::sysinfo {

bool IsWow64() {
  return false;
}

}  // namespace orvyn::sysinfo
