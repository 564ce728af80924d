/*
 * Derives the 64-bit file's path from the running program's own and starts it as a new process,
 * answering true only when it started.
 */
#include "sysinfo/tool/system_info_tool.h"

#include "platform/ui/win32_api.h"

#include <string>

namespace orvyn::sysinfo {
namespace {

constexpr DWORD kPathUnits = 260;

}  // namespace

bool LaunchSibling64() {
  wchar_t own[kPathUnits] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, own, kPathUnits);
  // A path that does not fit is cut and gives 260, so only 1 to 259 mean a whole path.
  if (length == 0 || length >= kPathUnits)
    return false;
  const std::u16string path =
      SiblingPath64(std::u16string_view(reinterpret_cast<const char16_t*>(own), length));
  if (path.empty())
    return false;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  ::GetStartupInfoW(&startup);
  PROCESS_INFORMATION process = {};
  if (!::CreateProcessW(reinterpret_cast<const wchar_t*>(path.c_str()), nullptr, nullptr, nullptr,
                        FALSE, CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup, &process))
    return false;
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  // Closing the handles does not end the new process.
  return true;
}

}  // namespace orvyn::sysinfo
