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

}  // namespace orvyn::platform
