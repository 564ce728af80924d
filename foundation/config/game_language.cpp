/*
 * Translates between language or region numbers and their texts by position in two fixed tables,
 * and picks a few text rules by language number. Languages count from 0 but regions from 1.
 * Unknown texts give -1, and unknown language numbers fall back to neutral results instead of
 * failing. The functions keep no state, and the texts they return are literals that the caller
 * must not free.
 */
#include "foundation/config/game_language.h"

#include <cstring>

namespace orvyn::foundation {
namespace {

// The order is the numbering: moving a code changes its language number and breaks the match with
// the constants below.
constexpr const char* kLanguageCodes[] = {"ja", "en", "de", "fr", "chs", "cht"};
constexpr const char* kRegionNames[] = {"japan", "north_america", "europe", "china"};
// Both counts bound the table loops and must grow with the tables.
constexpr int32_t kLanguageCount = 6;
constexpr int32_t kRegionCount = 4;

constexpr int32_t kEnglish = 1;
constexpr int32_t kGerman = 2;
constexpr int32_t kFrench = 3;
constexpr int32_t kSimplifiedChinese = 4;
constexpr int32_t kTraditionalChinese = 5;

}  // namespace

LanguageValue MakeLanguageValue(int32_t number) {
  return LanguageValue{number};
}

RegionValue MakeRegionValue(int32_t number) {
  return RegionValue{number};
}

const char* LanguageToCode(int32_t language) {
  if (language < 0 || language >= kLanguageCount)
    return "";
  return kLanguageCodes[language];
}

int32_t LanguageFromCode(const char* code) {
  if (code == nullptr)
    return -1;
  for (int32_t i = 0; i < kLanguageCount; ++i) {
    // The comparison is exact and case-sensitive, so "de" gives 2 but "DE" gives -1.
    if (std::strcmp(code, kLanguageCodes[i]) == 0)
      return i;
  }
  return -1;
}

int32_t ParseLanguageCode(const char* code) {
  return LanguageFromCode(code);
}

int32_t RegionFromName(const char* name) {
  if (name == nullptr)
    return -1;
  for (int32_t i = 0; i < kRegionCount; ++i) {
    if (std::strcmp(name, kRegionNames[i]) == 0)
      return i + 1;
  }
  return -1;
}

int32_t ParseRegionName(const char* name) {
  return RegionFromName(name);
}

const char* GetLanguageSeparatorText(int32_t language) {
  if (language == kEnglish || language == kGerman)
    return " -";
  if (language == kFrench)
    return " ";
  return "";
}

void CapitaliseForLanguage(int32_t language, Utf8String& text) {
  // All three languages set the first flag; German adds the second to reach every word, French the
  // third for accented vowels.
  switch (language) {
    case kEnglish:
      text.ToUpperCase(true, false, false, nullptr);
      break;
    case kGerman:
      text.ToUpperCase(true, true, false, nullptr);
      break;
    case kFrench:
      text.ToUpperCase(true, false, true, nullptr);
      break;
    default:
      break;
  }
}

char GetDecimalSeparator(int32_t language) {
  return language == kGerman || language == kFrench ? ',' : '.';
}

bool IsChineseLanguage(int32_t language) {
  return language == kSimplifiedChinese || language == kTraditionalChinese;
}

}  // namespace orvyn::foundation
