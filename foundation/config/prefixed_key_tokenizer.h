#pragma once
// PrefixedKeyTokenizer: reads override lines of the form "DEV.TestSID = 5". Every word whose first
// three characters are the prefix gives two tokens, the key ("TestSID") and the value ("5");
// words with another prefix are passed over.
#include "foundation/config/config_tokenizer.h"

namespace orvyn::foundation {

class PrefixedKeyTokenizer : public ConfigTokenizer {
 public:
  // Only the first three bytes of the prefix count.
  PrefixedKeyTokenizer(const Utf8String& text, const char* prefix, size_t reserveCount);
  void Split() override;

 private:
  char m_prefix[4] = {};
};

}  // namespace orvyn::foundation
