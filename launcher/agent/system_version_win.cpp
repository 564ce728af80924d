/*
 * Asks Windows for its platform and version numbers, leaving zeros on failure.
 */
#include "platform/ui/win32_api.h"

#include "launcher/agent/agent_text.h"

namespace orvyn::launcher {

SystemVersion ReadSystemVersion() {
  SystemVersion version;
  OSVERSIONINFOA info{};
  // The call requires the structure's size to be set beforehand.
  info.dwOSVersionInfoSize = sizeof(info);
  if (::GetVersionExA(&info)) {
    version.platform = info.dwPlatformId;
    version.major = info.dwMajorVersion;
    version.minor = info.dwMinorVersion;
  }
  return version;
}

}  // namespace orvyn::launcher
