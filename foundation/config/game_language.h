#pragma once
// The game's language numbers (0 ja, 1 en, 2 de, 3 fr, 4 chs, 5 cht) and region numbers
// (1 japan, 2 north_america, 3 europe, 4 china) with their code texts, and the few
// language-dependent text rules of the game configuration.
#include <cstdint>

#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {

struct LanguageValue {
  int32_t number;
};
struct RegionValue {
  int32_t number;
};

LanguageValue MakeLanguageValue(int32_t number);
RegionValue MakeRegionValue(int32_t number);

// The code text for 0-5; the empty text otherwise.
const char* LanguageToCode(int32_t language);
// The number of an exactly equal code; -1 otherwise.
int32_t LanguageFromCode(const char* code);
int32_t ParseLanguageCode(const char* code);
// "japan" 1, "north_america" 2, "europe" 3, "china" 4; -1 otherwise.
int32_t RegionFromName(const char* name);
int32_t ParseRegionName(const char* name);

// " -" for English and German, a blank for French, the empty text otherwise.
const char* GetLanguageSeparatorText(int32_t language);
// English: the text's first letter upper-case; German: every word's first letter; French: the
// first letter, an accented vowel becoming its plain capital. Other languages are unchanged.
void CapitaliseForLanguage(int32_t language, Utf8String& text);
// ',' for German and French, '.' otherwise.
char GetDecimalSeparator(int32_t language);
bool IsChineseLanguage(int32_t language);

}  // namespace orvyn::foundation
