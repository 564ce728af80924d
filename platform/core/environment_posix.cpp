#include <cstdlib>

#include "platform/core/environment.h"

namespace orvyn::platform {

std::optional<std::string> GetEnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr)
    return std::nullopt;
  return std::string(value);
}

}  // namespace orvyn::platform
