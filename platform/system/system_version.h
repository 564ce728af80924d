#pragma once
// What the system says of its own version. On Windows the version call's answer; on Linux the
// kernel's release numbers, on a platform of neither Windows line.
#include <cstdint>
#include <optional>
#include <string>

namespace orvyn::platform {

struct SystemVersion {
  uint32_t platformId = 0;  // 1 the old consumer line, 2 NT, 0 neither
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
  std::string servicePack;  // UTF-8; empty without one
  uint16_t suiteMask = 0;
  uint8_t productType = 0;
};

// Nothing when the system gives no answer.
std::optional<SystemVersion> ReadSystemVersion();

// The major version as the programs read it before a start that may ask for elevation: on
// Windows the ANSI version call's, nothing when it fails. Linux answers 6, the first major
// version of the systems that ask: a start there is the same user's plain start whatever its verb.
std::optional<int> ReadSystemMajorVersion();

}  // namespace orvyn::platform
