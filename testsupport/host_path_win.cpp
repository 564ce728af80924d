#include <windows.h>

#include "platform/core/utf8_wide_win.h"
#include "testsupport/host_path.h"

namespace orvyn::testsupport {

using platform::WideFromUtf8;

// Wine's kernel32 exports the conversion; Windows itself has none, and there the path stays.
std::string HostPath(const std::string& path) {
  using UnixFileName = char*(CDECL*)(const wchar_t*);
  const auto convert = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (convert == nullptr)
    return path;
  char* unixPath = convert(WideFromUtf8(path).c_str());
  if (unixPath == nullptr)
    return path;
  std::string converted(unixPath);
  HeapFree(GetProcessHeap(), 0, unixPath);
  return converted;
}

}  // namespace orvyn::testsupport
