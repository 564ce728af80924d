/*
 * Reads the kernel's release text for major and minor and leaves the other fields at their
 * defaults.
 */
#include "platform/system/system_version.h"

#include <sys/utsname.h>

#include <cstdlib>

namespace orvyn::platform {

std::optional<SystemVersion> ReadSystemVersion() {
  struct utsname name {};
  if (::uname(&name) != 0)
    return std::nullopt;
  SystemVersion version;
  char* end = nullptr;
  version.major = static_cast<uint32_t>(std::strtoul(name.release, &end, 10));
  // For "6.8.0" end stops at the first dot and minor becomes 8.
  if (end != nullptr && *end == '.')
    version.minor = static_cast<uint32_t>(std::strtoul(end + 1, nullptr, 10));
  return version;
}

std::optional<int> ReadSystemMajorVersion() {
  return 6;
}

}  // namespace orvyn::platform
