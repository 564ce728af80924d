/*
 * Turns both kinds of shell start into a plain StartProcess call. The file becomes the first
 * argument whole, so blanks in its path do not split it, while the parameters go through
 * SplitArguments. A link stays one argument, whatever characters it holds.
 */
#include "platform/process/shell_start.h"

#include <string>
#include <vector>

#include "platform/process/command_line.h"

namespace orvyn::platform {

ProcessStart StartShellProgram(std::string_view /*verb*/, std::string_view file,
                               std::string_view parameters, std::string_view workingFolder,
                               PromptOwner /*owner*/, int /*showState*/) {
  std::vector<std::string> argv{std::string(file)};
  for (std::string& argument : SplitArguments(parameters))
    argv.push_back(std::move(argument));
  ProcessOptions options;
  options.workingFolder = std::string(workingFolder);
  return StartProcess(argv, options);
}

// The opener is reaped when it ends.
ProcessStart StartLinkOpener(std::string_view url, int /*showState*/) {
  return StartProcess({"xdg-open", std::string(url)});
}

}  // namespace orvyn::platform
