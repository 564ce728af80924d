#pragma once
// The shell's start of a program or a link. On Windows "runas" asks for elevation as the system
// does; Linux has no elevation, and "runas" starts the program as the same user, exactly as
// "open" does. Links open in the user's browser (through xdg-open on Linux), and only http and
// https links: any other scheme (file, javascript, a local path...) is refused, so a page can
// never make the suite open or run something on the machine.
#include <cstdint>
#include <string_view>

#include "platform/process/process.h"

namespace orvyn::platform {

// The window that owns what the system asks about a start (the elevation prompt): none, a window
// of the caller (its number, platform/ui/messages.h), or whichever window is in the foreground
// as the start is made. Without an owner Windows shows the prompt only as a flashing taskbar
// button. Linux asks nothing and leaves it unused.
struct PromptOwner {
  uint32_t window = 0;
  bool foreground = false;
  static PromptOwner Foreground() { return {0, true}; }
  static PromptOwner Window(uint32_t window) { return {window, false}; }
  bool operator==(const PromptOwner&) const = default;
};

// A ShowWindow command (platform/ui/messages.h) that a started program is asked to show its first
// window with; Linux hands it on to nothing.
inline constexpr int SHELL_SHOW_NORMAL = 1;

// verb "open", "runas" or empty (= "open"). A file that is an http or https link is opened as
// by OpenLink (on Linux the result then carries the xdg-open process). Otherwise the file is a
// program, started with the parameters (on Linux split by the argument rules, command_line.h) in
// the working folder (empty: the caller's). Any other verb fails with ERROR_NO_ASSOCIATION, a
// refused link with ERROR_ACCESS_DENIED, and a file named by another scheme ("mailto:", "file:",
// a registered handler's) or by a network or device path with ERROR_FILE_NOT_FOUND: it is no
// program on either system, and nothing else is handed to the system's shell.
ProcessStart ShellExecute(std::string_view verb, std::string_view file, std::string_view parameters,
                          std::string_view workingFolder = {}, PromptOwner owner = {},
                          int showState = SHELL_SHOW_NORMAL);

// Whether the text is an http or https link that may be handed to the browser: the scheme
// (in any case) followed by "://" and a host, without blanks or control characters.
bool IsOpenableLink(std::string_view url);

// Opens the link in the user's browser and leaves it running; false when the link is refused or
// the browser cannot be started.
bool OpenLink(std::string_view url);

}  // namespace orvyn::platform
