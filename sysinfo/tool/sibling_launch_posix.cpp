/*
 * Starts nothing and answers false, so the caller carries on itself.
 */
#include "sysinfo/tool/system_info_tool.h"

namespace orvyn::sysinfo {

bool LaunchSibling64() {
  return false;
}

}  // namespace orvyn::sysinfo
