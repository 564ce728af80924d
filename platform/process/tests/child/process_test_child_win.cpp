// A program for the process tests: process_test_child <report file> <exit code> [wait] [more...]
// Writes, one per line in UTF-8, the command line exactly as the system gave it, its current
// folder, and every argument after the second as the suite's programs read their own, then the
// show state it was started with; then ends with the exit code, or with "wait" first waits up to
// 60 s to be ended.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/utf8_wide_win.h"
#include "platform/process/program_arguments.h"
#include "platform/process/start_show_state.h"

using orvyn::platform::Utf8FromWide;

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = orvyn::platform::ProgramArguments(argc, argv);
  if (arguments.size() < 3)
    return 2;
  wchar_t folder[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, folder);
  std::string report = Utf8FromWide(::GetCommandLineW()) + "\n" + Utf8FromWide(folder) + "\n";
  const bool wait = arguments.size() > 3 && arguments[3] == "wait";
  for (size_t i = wait ? 4 : 3; i < arguments.size(); ++i)
    report += arguments[i] + "\n";
  report += "show " + std::to_string(orvyn::platform::StartShowState()) + "\n";
  const HANDLE file =
      ::CreateFileW(orvyn::platform::WideFromUtf8(arguments[1]).c_str(), GENERIC_WRITE, 0, nullptr,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return 3;
  DWORD written = 0;
  ::WriteFile(file, report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
  ::CloseHandle(file);
  const int code = static_cast<int>(std::strtol(arguments[2].c_str(), nullptr, 10));
  if (wait)
    ::Sleep(60'000);
  return code;
}
