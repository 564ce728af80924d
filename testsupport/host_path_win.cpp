#include <windows.h>

#include "testsupport/host_path.h"
#include "testsupport/wide_text_win.h"

namespace orvyn::testsupport {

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
