/*
 * Takes the version from the kernel's release text: "6.8.0-45-generic" gives 6 and 8. The platform
 * stays 0, and a failed call leaves all zeros.
 */
#include <sys/utsname.h>

#include <cstdlib>

#include "launcher/agent/agent_text.h"

namespace orvyn::launcher {

SystemVersion ReadSystemVersion() {
  SystemVersion version;
  struct utsname name {};
  if (::uname(&name) == 0) {
    char* end = nullptr;
    version.major = static_cast<uint32_t>(std::strtoul(name.release, &end, 10));
    if (end != nullptr && *end == '.')
      version.minor = static_cast<uint32_t>(std::strtoul(end + 1, nullptr, 10));
  }
  return version;
}

}  // namespace orvyn::launcher
