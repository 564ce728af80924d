/*
 * Converts and checks the short texts that the worker puts into files, page objects and fixed-size
 * notices.
 */
#include "launcher/worker/worker_texts.h"

#include <cstdio>

#include "foundation/text/utf8_string.h"

namespace orvyn::launcher {

bool IsPlainVersionName(std::string_view name) {
  if (name.empty())
    return false;
  for (char c : name) {
    // Explicit ASCII ranges do not depend on the locale, and they refuse slashes, blanks and each
    // byte of a multi-byte UTF-8 character.
    const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                       c == '.' || c == '_' || c == '-';
    if (!plain)
      return false;
  }
  return true;
}

std::u16string ToUtf16(std::string_view utf8) {
  std::u16string out;
  // The copy supplies the terminating zero that a string_view need not have.
  foundation::Utf8String(std::string(utf8).c_str()).ToWideString(out);
  return out;
}

std::string ToUtf8(std::u16string_view utf16) {
  return foundation::Utf8String(std::u16string(utf16)).CStr();
}

std::u16string FixedTwoDecimals(double value) {
  char buffer[64];
  // Pads to six characters: 3.14159 gives two blanks and 3.14, while 1234.5 gives 1234.50 without
  // padding.
  std::snprintf(buffer, sizeof(buffer), "%6.2f", value);
  return ToUtf16(buffer);
}

std::string ExpansionLabel(int32_t expansion) {
  return "ex" + std::to_string(expansion);
}

void CopyNoticeText(char16_t (&slot)[GAME_NOTICE_TEXT_CHARS], std::u16string_view text) {
  const size_t count =
      text.size() < GAME_NOTICE_TEXT_CHARS - 1 ? text.size() : GAME_NOTICE_TEXT_CHARS - 1;
  // Writing zeros to the end of the slot removes the rest of a longer earlier text.
  for (size_t i = 0; i < GAME_NOTICE_TEXT_CHARS; ++i)
    slot[i] = i < count ? text[i] : u'\0';
}

}  // namespace orvyn::launcher
