/*
 * Splits key paths and checks names by string rules alone, with no store involved; one check
 * serves path components and value names, so both refuse the same text apart from the empty one.
 */
#include "platform/system/registry_names.h"

namespace orvyn::platform {
namespace {

bool IsValidComponent(std::string_view part) {
  if (part.empty() || part == "." || part == "..")
    return false;
  for (unsigned char c : part) {
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\')
      return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<std::string>> RegistryKeyComponents(std::string_view keyPath) {
  std::vector<std::string> components;
  size_t start = 0;
  // At the end start becomes size() + 1, which stops the loop; "a\b" gives "a", then "b".
  while (start <= keyPath.size()) {
    size_t end = keyPath.find_first_of("\\/", start);
    if (end == std::string_view::npos)
      end = keyPath.size();
    const std::string_view part = keyPath.substr(start, end - start);
    if (!part.empty()) {
      if (!IsValidComponent(part))
        return std::nullopt;
      components.emplace_back(part);
    }
    start = end + 1;
  }
  return components;
}

bool IsValidRegistryValueName(std::string_view name) {
  return name.empty() || IsValidComponent(name);
}

}  // namespace orvyn::platform
