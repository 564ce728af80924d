#include "platform/process/shell_execute.h"

#include <string>
#include <vector>

#include "platform/core/win32_error.h"
#include "platform/process/command_line.h"

namespace orvyn::platform {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size())
    return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i])
      return false;
  }
  return true;
}

bool LooksLikeLink(std::string_view file) {
  return StartsWithNoCase(file, "http:") || StartsWithNoCase(file, "https:");
}

ProcessStart StartLink(std::string_view url) {
  ProcessStart start;
  if (!IsOpenableLink(url)) {
    start.error = ERROR_ACCESS_DENIED;
    return start;
  }
  return StartProcess({"xdg-open", std::string(url)});
}

}  // namespace

bool IsOpenableLink(std::string_view url) {
  size_t schemeEnd = 0;
  if (StartsWithNoCase(url, "https://"))
    schemeEnd = 8;
  else if (StartsWithNoCase(url, "http://"))
    schemeEnd = 7;
  else
    return false;
  if (url.size() == schemeEnd || url[schemeEnd] == '/')
    return false;  // no host
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F)
      return false;
  }
  return true;
}

bool OpenLink(std::string_view url) {
  ProcessStart start = StartLink(url);
  return start.Started();  // the browser runs on; the process is reaped when it ends
}

ProcessStart ShellExecute(std::string_view verb, std::string_view file, std::string_view parameters,
                          std::string_view workingFolder) {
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
    return StartLink(file);
  std::vector<std::string> argv{std::string(file)};
  for (std::string& argument : SplitArguments(parameters))
    argv.push_back(std::move(argument));
  ProcessOptions options;
  options.workingFolder = std::string(workingFolder);
  return StartProcess(argv, options);
}

}  // namespace orvyn::platform
