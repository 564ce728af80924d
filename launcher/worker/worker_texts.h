#pragma once
// Small text helpers of the worker's page objects and notices.
#include <cstdint>
#include <string>
#include <string_view>

#include "launcher/core/launcher_messages.h"

namespace orvyn::launcher {

// Version names from the server reach files and the page only when they are made of these.
bool IsPlainVersionName(std::string_view name);

std::u16string ToUtf16(std::string_view utf8);
std::string ToUtf8(std::u16string_view utf16);

// printf's "%6.2f".
std::u16string FixedTwoDecimals(double value);

// "ex<N>".
std::string ExpansionLabel(int32_t expansion);

// Copies the text into a notice slot, cut so that it ends zero-terminated inside it.
void CopyNoticeText(char16_t (&slot)[GAME_NOTICE_TEXT_CHARS], std::u16string_view text);

}  // namespace orvyn::launcher
