/*
 * Builds noun phrases by reading selector bytes from the noun row, turning them into column or row
 * numbers of the "Attributive" sheet, and joining the texts found there with the noun. The
 * formatters assemble the phrase in a local text and assign it to the output at the end. They
 * differ in how the count picks the singular or plural form and in when the count replaces its
 * placeholder. A factory at the end maps a language number to its formatter.
 */
#include "sheets/macro/noun_formatters_by_language.h"

#include "sheets/library/sheet_manager.h"
#include "sheets/macro/number_format.h"

namespace orvyn::sheets {

using foundation::Utf8String;

namespace {

// Attributive rows that hold the German adjective and article endings.
constexpr int32_t GERMAN_ADJECTIVE_ROW_BASE = 26;
constexpr int32_t GERMAN_ENDING_ROW_PA = 24;
constexpr int32_t GERMAN_ENDING_ROW_A_FOR_ROW_2 = 25;
constexpr int32_t GERMAN_ENDING_ROW_A = 26;
constexpr int CHINESE_COUNTER_COLUMN = 40;

}  // namespace

// Only a count above 1 selects the counted text in column 1; counts of 1, 0 or below take column 0
// and print no number.
bool NounFormatterJa::Format(const NounRequest& request, Utf8String& out) {
  const HeldRow noun = GetNounRow(request.nounRow);
  const HeldRow attributive = GetAttributiveRow(request.attributiveRow);
  if (request.caseIndex != 0 || !noun.IsValid() || !attributive.IsValid()) {
    return false;
  }
  std::optional<Utf8String> text = ColumnText(attributive, request.count > 1 ? 1 : 0);
  const std::optional<Utf8String> nounText = ColumnText(noun, 0);
  if (!text || !nounText) {
    return false;
  }
  if (request.count > 1) {
    ReplaceCount(*text, request.count);
  }
  // The noun is appended after the count was filled in, so a "[n]" inside the noun itself stays as
  // it is.
  text->Append(*nounText);
  out = *text;
  return true;
}

// The count selects the plural for everything except exactly 1, so 0 takes the plural too.
bool NounFormatterEn::Format(const NounRequest& request, Utf8String& out) {
  const HeldRow noun = GetNounRow(request.nounRow);
  const HeldRow attributive = GetAttributiveRow(request.attributiveRow);
  if (request.caseIndex != 0 || !noun.IsValid() || !attributive.IsValid()) {
    return false;
  }
  const std::optional<int32_t> group = ColumnByte(noun, 4);
  const std::optional<int32_t> bare = ColumnByte(noun, 7);
  if (!group || !bare) {
    return false;
  }
  std::optional<Utf8String> text;
  // With the bare flag set, column 0 is used for every count and no article text is read.
  if (*bare != 0) {
    text = ColumnText(noun, 0);
  } else {
    const bool single = request.count == 1;
    // Each group owns three neighbouring columns, of which the second and third of a block
    // starting at 3 * group + 1 are used here. Group 1 reads column 5 for a count of 1 and column
    // 6 otherwise. The sum is 64 bits wide and checked before it is narrowed.
    const int64_t column = 3 * static_cast<int64_t>(*group) + (single ? 2 : 3);
    std::optional<Utf8String> nounText = ColumnText(noun, single ? 0 : 2);
    if (column <= INT32_MAX) {
      text = ColumnText(attributive, static_cast<int>(column));
    }
    if (!text || !nounText) {
      return false;
    }
    text->Append(*nounText);
  }
  if (!text) {
    return false;
  }
  // Runs after the join, so "[n]" is replaced in the article and in the noun alike.
  ReplaceCount(*text, request.count);
  out = *text;
  return true;
}

bool NounFormatterFr::Format(const NounRequest& request, Utf8String& out) {
  const HeldRow noun = GetNounRow(request.nounRow);
  const HeldRow attributive = GetAttributiveRow(request.attributiveRow);
  if (request.caseIndex != 0 || !noun.IsValid() || !attributive.IsValid()) {
    return false;
  }
  const std::optional<int32_t> gender = ColumnByte(noun, 4);
  const std::optional<int32_t> vowel = ColumnByte(noun, 6);
  const std::optional<int32_t> elision = ColumnByte(noun, 5);
  const std::optional<int32_t> flag = ColumnByte(noun, 7);
  if (!gender || !vowel || !elision || !flag) {
    return false;
  }
  // The selectors choose a block of four columns. With both at 0 the block is 24 to 27; with
  // gender 1 and vowel 0 it is 28 to 31.
  const int64_t base = 4 * (static_cast<int64_t>(*gender) + 2 * static_cast<int64_t>(*vowel) + 6);
  int64_t articleColumn = base + 1;
  int nounColumn = 0;
  // The tests are in order of priority: the flag takes the block's first column, an elision byte
  // of 0 its fourth, and only then does the count matter. In block 24 a count of 2 reads article
  // column 26 and the plural noun, while a count of 1 reads column 25 and the singular. The first
  // two choices keep the singular noun for every count.
  if (*flag != 0) {
    articleColumn = base;
  } else if (*elision == 0) {
    articleColumn = base + 3;
  } else if (request.count > 1) {
    articleColumn = base + 2;
    nounColumn = 2;
  }
  if (articleColumn > INT32_MAX) {
    return false;
  }
  std::optional<Utf8String> text = ColumnText(attributive, static_cast<int>(articleColumn));
  const std::optional<Utf8String> nounText = ColumnText(noun, nounColumn);
  if (!text || !nounText) {
    return false;
  }
  text->Append(*nounText);
  ReplaceCount(*text, request.count);
  out = *text;
  return true;
}

// One computed column serves the article, the adjective ending and both later endings, each read
// from a different row of "Attributive". The order of replacements counts, since text inserted by
// one step can hold a placeholder that a later step fills.
bool NounFormatterDe::Format(const NounRequest& request, Utf8String& out) {
  const HeldRow noun = GetNounRow(request.nounRow);
  const HeldRow attributive = GetAttributiveRow(request.attributiveRow);
  if (request.caseIndex != 0 || !noun.IsValid() || !attributive.IsValid()) {
    return false;
  }
  const bool single = request.count == 1;
  const std::optional<int32_t> gender = ColumnByte(noun, 6);
  const std::optional<int32_t> noArticle = ColumnByte(noun, 7);
  const std::optional<int32_t> adjectiveRowId = ColumnByte(noun, single ? 1 : 3);
  if (!gender || !noArticle || !adjectiveRowId) {
    return false;
  }
  // Each grammatical case takes four columns starting at 8: the singular adds the gender byte and
  // the plural adds 3. Gender 1 with extra 2 gives 1 + 8 + 8 = 17, and the plural of the same case
  // gives 19. The sum is 64 bits wide because extra comes from the caller and may be large.
  const int64_t column64 =
      (single ? static_cast<int64_t>(*gender) : 3) + static_cast<int64_t>(request.extra) * 4 + 8;
  if (column64 < 0 || column64 > INT32_MAX) {
    return false;
  }
  const int column = static_cast<int>(column64);
  const std::optional<Utf8String> nounText = ColumnText(noun, single ? 0 : 2);
  if (!nounText) {
    return false;
  }

  Utf8String text;
  // The byte is signed, so the sum can fall below zero; GetRow then returns an invalid row.
  const int64_t adjectiveRow = static_cast<int64_t>(*adjectiveRowId) + GERMAN_ADJECTIVE_ROW_BASE;
  const HeldRow adjective =
      adjectiveRow <= INT32_MAX ? GetAttributiveRow(static_cast<int32_t>(adjectiveRow)) : HeldRow();
  if (adjective.IsValid()) {
    if (*noArticle == 0) {
      const std::optional<Utf8String> article = ColumnText(attributive, column);
      if (!article) {
        return false;
      }
      text = *article;
    }
    text.Append(*nounText);
    const std::optional<Utf8String> ending = ColumnText(adjective, column);
    if (!ending) {
      return false;
    }
    // The ending goes to every "[p]" in the article and noun, and to the end of the text only when
    // there is none.
    const Utf8String placeholder("[p]");
    if (text.Find(placeholder) != Utf8String::npos) {
      text.ReplaceAll(placeholder, *ending);
    } else {
      text.Append(*ending);
    }
  }

  bool result = false;
  const HeldRow endingsPa = GetAttributiveRow(GERMAN_ENDING_ROW_PA);
  const HeldRow endingsA = GetAttributiveRow(
      request.attributiveRow == 2 ? GERMAN_ENDING_ROW_A_FOR_ROW_2 : GERMAN_ENDING_ROW_A);
  // Rows 25 and 26 must both be loaded, whichever of them supplies the "[a]" ending.
  if (endingsPa.IsValid() && endingsA.IsValid() &&
      GetAttributiveRow(GERMAN_ENDING_ROW_A_FOR_ROW_2).IsValid() &&
      GetAttributiveRow(GERMAN_ENDING_ROW_A).IsValid()) {
    const std::optional<Utf8String> pa = ColumnText(endingsPa, column);
    const std::optional<Utf8String> a = ColumnText(endingsA, column);
    if (pa && a) {
      text.ReplaceAll(Utf8String("[pa]"), *pa);
      text.ReplaceAll(Utf8String("[a]"), *a);
      result = true;
    }
  }
  // Runs last, so a "[n]" brought in by an ending is filled as well.
  ReplaceCount(text, request.count);
  out = text;
  return result;
}

// The request's attributive row is not used; the noun's column 5 names the row that holds the
// counter word. The number is always printed in front, so a count of 3 gives "3", then the counter
// word, then the noun, with no placeholder involved.
bool NounFormatterChs::Format(const NounRequest& request, Utf8String& out) {
  const HeldRow noun = GetNounRow(request.nounRow);
  if (request.caseIndex != 0 || !noun.IsValid()) {
    return false;
  }
  const std::optional<int32_t> counterRow = ColumnByte(noun, 5);
  if (!counterRow) {
    return false;
  }
  const HeldRow counter = GetAttributiveRow(*counterRow);
  if (!counter.IsValid()) {
    return false;
  }
  const std::optional<Utf8String> counterText = ColumnText(counter, CHINESE_COUNTER_COLUMN);
  const std::optional<Utf8String> nounText = ColumnText(noun, 0);
  if (!counterText || !nounText) {
    return false;
  }
  Utf8String text = FormatNumber(request.count, 10, NUMBER_STYLE_PLAIN, Utf8String());
  text.Append(*counterText);
  text.Append(*nounText);
  out = text;
  return true;
}

std::unique_ptr<NounFormatter> MakeNounFormatter(int language, SheetManager& manager,
                                                 std::string nounSheet) {
  // Only the chosen branch runs, so the sheet name is moved once.
  switch (language) {
    case kSheetLanguageEnglish:
      return std::make_unique<NounFormatterEn>(manager, std::move(nounSheet));
    case kSheetLanguageGerman:
      return std::make_unique<NounFormatterDe>(manager, std::move(nounSheet));
    case kSheetLanguageFrench:
      return std::make_unique<NounFormatterFr>(manager, std::move(nounSheet));
    case kSheetLanguageChineseSimplified:
      return std::make_unique<NounFormatterChs>(manager, std::move(nounSheet));
    default:
      return std::make_unique<NounFormatterJa>(manager, std::move(nounSheet));
  }
}

}  // namespace orvyn::sheets
