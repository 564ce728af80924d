#pragma once
// The key paths and value names the registry takes, the same on every system: components between
// '\' (or '/'), empty ones ignored; "." and "..", control characters and separators inside a
// name make it invalid, so no name can reach outside the key it is given for.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvyn::platform {

// The key path's components; nothing when one is invalid.
std::optional<std::vector<std::string>> RegistryKeyComponents(std::string_view keyPath);
// A value name ("" is the unnamed default value, which is valid).
bool IsValidRegistryValueName(std::string_view name);

}  // namespace orvyn::platform
