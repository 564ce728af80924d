/*
 * Converts text between UTF-8 and UTF-16 for the page calls; the two append functions extend the
 * caller's string in place, so a call can be built piece by piece.
 */
#include "launcher/window/page_text_helpers.h"

#include "foundation/text/utf8_string.h"
#include "launcher/core/page_text.h"
#include "platform/ui/text_drawing.h"

namespace orvyn::launcher {

std::u16string Utf16Of(std::string_view utf8) {
  std::u16string out;
  foundation::Utf8String(utf8.data(), utf8.size()).ToWideCStr(out);
  return out;
}

std::string Utf8Of(std::u16string_view text) {
  return platform::Utf8FromUtf16(text);
}

void AppendNumber(std::u16string& out, int64_t value) {
  const std::string digits = std::to_string(value);
  // Digits and the minus sign are ASCII, so each widens to one UTF-16 unit.
  out.append(digits.begin(), digits.end());
}

void AppendScriptText(std::u16string& out, std::string_view utf8) {
  AppendScriptString(out, Utf16Of(utf8));
}

}  // namespace orvyn::launcher
