#pragma once
// The grammar of each language's noun macro, over a noun row and a row of "Attributive".
// Column numbers of the noun row (case 0, the only case):
//   Japanese  noun 0
//   English   singular 0, plural 2, article group 4, bare-noun flag 7
//   German    singular 0, singular adjective row 1, plural 2, plural adjective row 3,
//             article group 6, no-article flag 7
//   French    singular 0, plural 2, selectors 4, 6 and 5, flag 7
//   Chinese   noun 0, counter row 5
#include <memory>
#include <string>

#include "sheets/macro/noun_formatter.h"

namespace orvyn::sheets {

class NounFormatterJa final : public NounFormatter {
 public:
  using NounFormatter::NounFormatter;
  bool Format(const NounRequest& request, foundation::Utf8String& out) override;
};

class NounFormatterEn final : public NounFormatter {
 public:
  using NounFormatter::NounFormatter;
  bool Format(const NounRequest& request, foundation::Utf8String& out) override;
};

class NounFormatterDe final : public NounFormatter {
 public:
  using NounFormatter::NounFormatter;
  bool Format(const NounRequest& request, foundation::Utf8String& out) override;
};

class NounFormatterFr final : public NounFormatter {
 public:
  using NounFormatter::NounFormatter;
  bool Format(const NounRequest& request, foundation::Utf8String& out) override;
};

class NounFormatterChs final : public NounFormatter {
 public:
  using NounFormatter::NounFormatter;
  bool Format(const NounRequest& request, foundation::Utf8String& out) override;
};

// The formatter for a sheet language (Japanese for any language without its own).
std::unique_ptr<NounFormatter> MakeNounFormatter(int language, SheetManager& manager,
                                                 std::string nounSheet);

}  // namespace orvyn::sheets
