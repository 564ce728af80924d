// A program for the process tests: process_test_child <report file> <exit code> [wait] [more...]
// Writes, one per line in UTF-8, the command line exactly as the system gave it, its current
// folder, and every argument after the second as the program's own start-up reads them, then the
// show state it was started with; then ends with the exit code, or with "wait" first waits up to
// 60 s to be ended.
#include <windows.h>

#include <shellapi.h>

#include <cstdlib>
#include <string>

#include "platform/core/utf8_wide_win.h"
#include "platform/process/start_show_state.h"

using orvyn::platform::Utf8FromWide;

int main() {
  int count = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (argv == nullptr || count < 3)
    return 2;
  wchar_t folder[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, folder);
  std::string report = Utf8FromWide(::GetCommandLineW()) + "\n" + Utf8FromWide(folder) + "\n";
  const bool wait = count > 3 && std::wstring(argv[3]) == L"wait";
  for (int i = wait ? 4 : 3; i < count; ++i)
    report += Utf8FromWide(argv[i]) + "\n";
  report += "show " + std::to_string(orvyn::platform::StartShowState()) + "\n";
  const HANDLE file = ::CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return 3;
  DWORD written = 0;
  ::WriteFile(file, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
  ::CloseHandle(file);
  const int code = static_cast<int>(std::wcstol(argv[2], nullptr, 10));
  ::LocalFree(argv);
  if (wait)
    ::Sleep(60'000);
  return code;
}
