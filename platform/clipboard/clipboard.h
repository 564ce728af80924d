#pragma once
// The clipboard's text. A program's copy must outlive the program, as a copy does on Windows,
// but on X11 and Wayland the text stays with the program that owns the selection. So the text is
// handed to a small helper program (orvynclip) that owns the clipboard and serves it until
// another program takes the clipboard over, whether or not the program that copied still runs.
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/utf16.h"

namespace orvyn::platform {

inline constexpr const char* CLIPBOARD_HELPER_NAME = "orvynclip";

// True once the helper owns the clipboard with the text (invalid UTF-8 is repaired). False,
// with nothing changed, when there is no display or the helper cannot be started.
bool SetClipboardText(std::string_view text);
bool SetClipboardText(Utf16View text);

// The clipboard's text as UTF-8; nothing when it holds none or there is no display.
std::optional<std::string> GetClipboardText();

// Where the helper is: beside the running program, else where the build made it.
std::string ClipboardHelperPath();

}  // namespace orvyn::platform
