/*
 * Decides what a shell start may hand to the system-specific code. ShellExecute checks the verb
 * first, then for an empty file, then whether the file is a link. Links from there and from
 * OpenLink meet in StartLink, so both pass IsOpenableLink before StartLinkOpener runs.
 */
#include "platform/process/shell_execute.h"

#include "platform/core/ascii_text.h"
#include "platform/core/win32_error.h"
#include "platform/process/shell_start.h"

namespace orvyn::platform {
namespace {

// Wider than IsOpenableLink: "http:x" counts as a link here, so it ends in ERROR_ACCESS_DENIED and
// is not tried as a program.
bool LooksLikeLink(std::string_view file) {
  return StartsWithAsciiNoCase(file, "http:") || StartsWithAsciiNoCase(file, "https:");
}

ProcessStart StartLink(std::string_view url, int showState) {
  ProcessStart start;
  if (!IsOpenableLink(url)) {
    start.error = ERROR_ACCESS_DENIED;
    return start;
  }
  return StartLinkOpener(url, showState);
}

}  // namespace

bool IsOpenableLink(std::string_view url) {
  size_t schemeEnd = 0;
  if (StartsWithAsciiNoCase(url, "https://"))
    schemeEnd = 8;
  else if (StartsWithAsciiNoCase(url, "http://"))
    schemeEnd = 7;
  else
    return false;
  if (url.size() == schemeEnd || url[schemeEnd] == '/')
    return false;  // no host
  for (const char c : url) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and be refused as control
    // characters.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F)
      return false;
  }
  return true;
}

bool OpenLink(std::string_view url) {
  ProcessStart start = StartLink(url, SHELL_SHOW_NORMAL);
  return start.error == 0;  // the browser runs on by itself
}

ProcessStart ShellExecute(std::string_view verb, std::string_view file, std::string_view parameters,
                          std::string_view workingFolder, PromptOwner owner, int showState) {
  ProcessStart start;
  if (!verb.empty() && verb != "open" && verb != "runas") {
    start.error = ERROR_NO_ASSOCIATION;
    return start;
  }
  if (file.empty()) {
    start.error = ERROR_FILE_NOT_FOUND;
    return start;
  }
  if (LooksLikeLink(file))
    return StartLink(file, showState);
  return StartShellProgram(verb.empty() ? "open" : verb, file, parameters, workingFolder, owner,
                           showState);
}

}  // namespace orvyn::platform
