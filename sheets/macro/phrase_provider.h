#pragma once
// Supplies the sheets behind the fixed-phrase macro; installed by the caller of
// SheetTextFormatter::SetPhraseProvider.
#include <cstdint>
#include <optional>

#include "foundation/text/utf8_string.h"

namespace orvyn::sheets {

class PhraseProvider {
 public:
  virtual ~PhraseProvider() = default;
  // The sheet that holds a phrase id, or none; isNoun says whether it is a noun sheet.
  virtual std::optional<foundation::Utf8String> Lookup(int32_t phraseId, bool& isNoun) = 0;
  virtual foundation::Utf8String Prefix() = 0;
  virtual foundation::Utf8String Suffix() = 0;
};

}  // namespace orvyn::sheets
