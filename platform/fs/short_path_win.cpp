/*
 * Asks GetShortPathNameW twice, first for the buffer size and then for the name itself.
 */
#include <windows.h>

#include "platform/core/utf16_win.h"
#include "platform/fs/short_path.h"

namespace orvyn::platform::fs {

std::optional<Utf16String> ShortPathName(Utf16View path) {
  // The system reads either separator; the answer is spelled with the ones given.
  Utf16String native(path);
  for (char16_t& c : native) {
    if (c == u'/')
      c = u'\\';
  }
  const wchar_t* name = AsWide(native);
  const DWORD size = ::GetShortPathNameW(name, nullptr, 0);
  if (size == 0)
    return std::nullopt;
  Utf16String shortName(size, u'\0');
  const DWORD length = ::GetShortPathNameW(name, AsWide(shortName), size);
  // The size counts the terminating null but a successful length does not, so a length of size or
  // more means the name outgrew the buffer between the calls.
  if (length == 0 || length >= size)
    return std::nullopt;
  shortName.resize(length);
  if (path.find(u'/') != Utf16View::npos) {
    for (char16_t& c : shortName) {
      if (c == u'\\')
        c = u'/';
    }
  }
  return shortName;
}

}  // namespace orvyn::platform::fs
