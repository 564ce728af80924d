#pragma once
// How each system carries out a shell start once shell_execute.cpp has checked the verb and the
// link (shell_start_posix.cpp, shell_start_win.cpp).
#include <string_view>

#include "platform/process/process.h"
#include "platform/process/shell_execute.h"

namespace orvyn::platform {

// The program with its parameters, for "open" or "runas"; the working folder may be empty.
ProcessStart StartShellProgram(std::string_view verb, std::string_view file,
                               std::string_view parameters, std::string_view workingFolder,
                               PromptOwner owner, int showState);
// An http or https link that IsOpenableLink accepted, handed to the user's browser.
ProcessStart StartLinkOpener(std::string_view url, int showState);

}  // namespace orvyn::platform
