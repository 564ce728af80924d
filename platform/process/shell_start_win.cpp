#include "platform/process/shell_start.h"

#include "platform/core/system_call_log.h"
#include "platform/core/utf8_wide_win.h"

#include <windows.h>

#include <shellapi.h>

namespace orvyn::platform {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// A program's own path: on a drive ("C:\dir\x.exe"), on a network share
// ("\\server\share\x.exe", where a game may be installed), from the drive's root, or
// relative. The shell would also take a scheme ("file:", "mailto:", a registered handler's), a
// long or device path ("\\?\C:", "\\.\x") or a shell namespace ("::{...}") and pick itself
// what runs: Linux finds no program by such a name, and neither does this side.
bool IsProgramPath(std::string_view file) {
  if (file.size() >= 2 && IsSeparator(file[0]) && IsSeparator(file[1])) {
    return file.size() > 3 && file[2] != '?' && file[2] != '.' && !IsSeparator(file[2]) &&
           file.find(':') == std::string_view::npos;
  }
  const std::size_t colon = file.find(':');
  if (colon == std::string_view::npos)
    return true;
  const char drive = static_cast<char>(file[0] | 0x20);
  return colon == 1 && drive >= 'a' && drive <= 'z' && file.find(':', 2) == std::string_view::npos;
}

// Window numbers are the native handles' low 32 bits, which the system sign-extends.
HWND OwnerWindow(PromptOwner owner) {
  if (owner.foreground)
    return ::GetForegroundWindow();
  return reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(owner.window)));
}

ProcessStart Execute(std::string_view verb, std::string_view file, std::string_view parameters,
                     std::string_view workingFolder, PromptOwner owner, int showState) {
  const std::wstring wideVerb = WideFromUtf8(verb);
  const std::wstring wideFile = WideFromUtf8(file);
  const std::wstring wideParameters = WideFromUtf8(parameters);
  const std::wstring wideFolder = WideFromUtf8(workingFolder);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpVerb = wideVerb.c_str();
  info.lpFile = wideFile.c_str();
  info.lpParameters = wideParameters.empty() ? nullptr : wideParameters.c_str();
  info.lpDirectory = wideFolder.empty() ? nullptr : wideFolder.c_str();
  info.nShow = showState;
  info.hwnd = OwnerWindow(owner);
  NoteSystemCall("ShellExecuteExW", {reinterpret_cast<uintptr_t>(info.hwnd), info.fMask});
  ProcessStart start;
  if (!::ShellExecuteExW(&info)) {
    start.error = static_cast<int>(::GetLastError());
    if (start.error == 0)
      start.error = ERROR_GEN_FAILURE;
    return start;
  }
  // A link may be handed to a browser that is already running: then there is no process.
  if (info.hProcess != nullptr)
    start.process = Process(static_cast<ProcessId>(::GetProcessId(info.hProcess)), info.hProcess);
  return start;
}

}  // namespace

ProcessStart StartShellProgram(std::string_view verb, std::string_view file,
                               std::string_view parameters, std::string_view workingFolder,
                               PromptOwner owner, int showState) {
  if (!IsProgramPath(file)) {
    ProcessStart start;
    start.error = ERROR_FILE_NOT_FOUND;
    return start;
  }
  return Execute(verb, file, parameters, workingFolder, owner, showState);
}

ProcessStart StartLinkOpener(std::string_view url, int showState) {
  return Execute("open", url, {}, {}, {}, showState);
}

}  // namespace orvyn::platform
