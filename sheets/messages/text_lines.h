#pragma once
#include <vector>

#include "foundation/text/utf8_string.h"

namespace orvyn::sheets {

// Longest text that SplitTextLines looks at; longer texts are cut at a character boundary.
inline constexpr size_t SPLIT_TEXT_MAX_BYTES = 511;

// Splits a text into lines: every LF after the first byte ends a line and is dropped (an LF in
// the first position stays part of the first line); the rest after the last LF is the last line,
// also when empty. Always at least one line.
std::vector<foundation::Utf8String> SplitTextLines(const foundation::Utf8String& text);

}  // namespace orvyn::sheets
