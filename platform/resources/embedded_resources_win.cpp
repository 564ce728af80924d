#include "platform/resources/embedded_resources.h"

#include <windows.h>

#include "platform/resources/own_module_win.h"

#include <algorithm>
#include <string>

namespace orvyn::platform {

// The system compares type names without regard to case; the types are all capitals, so a name
// in other letters is refused here as it is on Linux.
std::optional<std::span<const uint8_t>> FindEmbeddedResource(std::string_view type, int id) {
  if (type.empty() || id < 1 || id > 0xFFFF ||
      std::any_of(type.begin(), type.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
    return std::nullopt;
  const std::wstring wideType(type.begin(), type.end());
  const HMODULE module = OwnModule();
  const HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), wideType.c_str());
  if (found == nullptr)
    return std::nullopt;
  const HGLOBAL loaded = ::LoadResource(module, found);
  const void* bytes = loaded != nullptr ? ::LockResource(loaded) : nullptr;
  if (bytes == nullptr)
    return std::nullopt;
  return std::span<const uint8_t>(static_cast<const uint8_t*>(bytes),
                                  ::SizeofResource(module, found));
}

}  // namespace orvyn::platform
