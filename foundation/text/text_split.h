#pragma once
#include <vector>

#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {

// Appends the pieces between any two delimiter characters (empty pieces kept; the last piece is
// always appended, so an empty text gives one empty piece).
void SplitByAnyOf(const Utf8String& text, const Utf8String& delimiters,
                  std::vector<Utf8String>& out);

// Appends the tokens between delimiters. A token that does not start the text runs to the next
// occurrence of the delimiter character right before it, so a quoted token keeps its blanks
// (with the set " '", the text x 'a b' y gives x, a b, y). An empty set gives the whole text.
void SplitTokens(const Utf8String& text, const Utf8String& delimiters,
                 std::vector<Utf8String>& out);

}  // namespace orvyn::foundation
