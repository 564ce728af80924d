/*
 * Copies the platform layer's version numbers into the agent's own struct; if it reports none, all
 * three stay 0.
 */
#include "platform/system/system_version.h"
#include "launcher/agent/agent_text.h"

namespace orvyn::launcher {

SystemVersion ReadSystemVersion() {
  SystemVersion version;
  if (const auto system = platform::ReadSystemVersion()) {
    version.platform = system->platformId;
    version.major = system->major;
    version.minor = system->minor;
  }
  return version;
}

}  // namespace orvyn::launcher
