#include "platform/process/shell_start.h"

#include "platform/core/utf8_wide_win.h"

#include <windows.h>

#include <shellapi.h>

namespace orvyn::platform {
namespace {

ProcessStart Execute(std::string_view verb, std::string_view file, std::string_view parameters,
                     std::string_view workingFolder) {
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
  info.nShow = SW_SHOWNORMAL;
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
                               std::string_view parameters, std::string_view workingFolder) {
  return Execute(verb, file, parameters, workingFolder);
}

ProcessStart StartLinkOpener(std::string_view url) {
  return Execute("open", url, {}, {});
}

}  // namespace orvyn::platform
