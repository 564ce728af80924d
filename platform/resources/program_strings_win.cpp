/*
 * Reads a numbered text from the string table of the module holding this code.
 */
#include "platform/resources/program_strings.h"

#include <windows.h>

#include <vector>

#include "platform/core/utf8_wide_win.h"
#include "platform/resources/own_module_win.h"

namespace orvyn::platform {

std::string LoadProgramString(int id, size_t bufferCharacters) {
  // LoadStringW takes a size of zero as a request for a pointer to the resource itself.
  if (bufferCharacters == 0)
    return {};
  std::vector<wchar_t> buffer(bufferCharacters);
  const int length = ::LoadStringW(OwnModule(), static_cast<UINT>(id), buffer.data(),
                                   static_cast<int>(buffer.size()));
  return length > 0 ? Utf8FromWide(std::wstring_view(buffer.data(), length)) : std::string();
}

}  // namespace orvyn::platform
