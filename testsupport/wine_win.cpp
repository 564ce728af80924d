#include <windows.h>

#include "testsupport/wine.h"

namespace orvyn::testsupport {

// Wine's own system library names its version; Windows' has no such entry.
bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace orvyn::testsupport
