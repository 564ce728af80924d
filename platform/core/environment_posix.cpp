/*
 * Copies the value out of getenv's storage, which a later setenv may change, and keeps an unset
 * name apart from an empty value.
 */
#include <cstdlib>

#include "platform/core/environment.h"

namespace orvyn::platform {

std::optional<std::string> GetEnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr)
    return std::nullopt;
  return std::string(value);
}

bool SetEnvironmentValue(const char* name, const std::string& value) {
  return ::setenv(name, value.c_str(), 1) == 0;
}

}  // namespace orvyn::platform
