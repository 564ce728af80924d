/*
 * Cuts a text to the byte limit and then walks it once, copying out a line at each LF.
 */
#include "sheets/messages/text_lines.h"

namespace orvyn::sheets {

using foundation::Utf8String;

std::vector<Utf8String> SplitTextLines(const Utf8String& text) {
  const Utf8String copy = text.TruncatedToBytes(SPLIT_TEXT_MAX_BYTES);
  const char* bytes = copy.CStr();
  const size_t length = copy.ByteLength();
  std::vector<Utf8String> lines;
  size_t start = 0;
  // Starting at 1 keeps a leading LF in the first line. For "a\n\nb" the LFs at 1 and 2 give "a"
  // and "", and the rest from 3 gives "b".
  for (size_t i = 1; i < length; ++i) {
    if (bytes[i] == '\n') {
      lines.emplace_back(bytes + start, i - start);
      start = i + 1;
    }
  }
  lines.emplace_back(bytes + start, length - start);
  return lines;
}

}  // namespace orvyn::sheets
