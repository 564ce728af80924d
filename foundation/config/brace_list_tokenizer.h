#pragma once
// BraceListTokenizer: reads a brace list such as "{00000000-0000-0000-0000000000000000}" or
// "{0,0,0}": the runs between blanks, commas, hyphens, TABs, LFs and the closing brace.
#include "foundation/config/config_tokenizer.h"

namespace orvyn::foundation {

class BraceListTokenizer : public ConfigTokenizer {
 public:
  BraceListTokenizer(const Utf8String& text, size_t reserveCount);
  // Yields tokens only when the text begins with '{'.
  void Split() override;
};

}  // namespace orvyn::foundation
