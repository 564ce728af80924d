#include <windows.h>

#include <climits>
#include <cstring>

#include "platform/core/ansi_code_page.h"
#include "platform/core/utf16_win.h"

namespace orvyn::platform {

// The system calls count in int: a text beyond that fails rather than being cut.
bool AnsiToUtf16(const char* bytes, size_t length, bool strict, Utf16String& out) {
  if (length == static_cast<size_t>(-1))
    length = std::strlen(bytes);
  if (length == 0) {
    out.clear();
    return true;
  }
  if (length > static_cast<size_t>(INT_MAX))
    return false;
  const DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
  const int size = static_cast<int>(length);
  const int units = MultiByteToWideChar(CP_ACP, flags, bytes, size, nullptr, 0);
  if (units <= 0)
    return false;
  Utf16String result(static_cast<size_t>(units), u'\0');
  if (MultiByteToWideChar(CP_ACP, flags, bytes, size, AsWide(result), units) != units)
    return false;
  out.swap(result);
  return true;
}

bool Utf16ToAnsi(Utf16View utf16, bool strict, std::string& out) {
  if (utf16.empty()) {
    out.clear();
    return true;
  }
  if (utf16.size() > static_cast<size_t>(INT_MAX))
    return false;
  const auto* wide = reinterpret_cast<const wchar_t*>(utf16.data());
  const int size = static_cast<int>(utf16.size());
  // Strict asks the system to refuse what the code page cannot hold: in UTF-8 the flag for
  // invalid input, elsewhere no best-fit look-alikes and a check that no default character was
  // put in. The default-character report is not allowed for UTF-8.
  const bool utf8 = GetACP() == CP_UTF8;
  DWORD flags = 0;
  if (strict)
    flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL usedDefault = FALSE;
  BOOL* usedDefaultReport = strict && !utf8 ? &usedDefault : nullptr;
  const int length =
      WideCharToMultiByte(CP_ACP, flags, wide, size, nullptr, 0, nullptr, usedDefaultReport);
  if (length <= 0 || usedDefault)
    return false;
  std::string result(static_cast<size_t>(length), '\0');
  if (WideCharToMultiByte(CP_ACP, flags, wide, size, result.data(), length, nullptr, nullptr) !=
      length)
    return false;
  out.swap(result);
  return true;
}

}  // namespace orvyn::platform
