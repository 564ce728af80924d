#pragma once
// The clipboard's text. A copy outlives the program that made it.
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/utf16.h"

namespace orvyn::platform {

// True once the clipboard holds the text (invalid UTF-8 is repaired). False, with nothing
// changed, when the clipboard cannot be had (no display, another program holds it open).
bool SetClipboardText(std::string_view text);
bool SetClipboardText(Utf16View text);

// The clipboard's text as UTF-8; nothing when it holds none or there is no display.
std::optional<std::string> GetClipboardText();

}  // namespace orvyn::platform
