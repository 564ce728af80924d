/*
 * Looks the query up at run time, so the program still starts where kernel32 lacks it.
 */
#include "sysinfo/commons/wow64.h"

#include "platform/ui/win32_api.h"

namespace orvyn::sysinfo {

bool IsWow64() {
  using IsWow64ProcessFunction = BOOL(WINAPI*)(HANDLE, PBOOL);
  const HMODULE kernel = ::GetModuleHandleW(L"kernel32");
  if (!kernel)
    return false;
  auto isWow64Process = reinterpret_cast<IsWow64ProcessFunction>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "IsWow64Process")));
  BOOL wow64 = FALSE;
  // The order matters: the pointer is tested before the call, and wow64 counts only if the call
  // succeeds.
  return isWow64Process && isWow64Process(::GetCurrentProcess(), &wow64) && wow64;
}

}  // namespace orvyn::sysinfo
