#include "platform/dialogs/dialog_words.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/dialogs/box_styles.h"

namespace orvyn::platform {
namespace {

constexpr DialogLanguage LANGUAGES[] = {DialogLanguage::Japanese, DialogLanguage::English,
                                        DialogLanguage::German, DialogLanguage::French};

// The UTF-8 character after the mark, empty for a word without one.
std::string AccessKey(const std::string& word) {
  const size_t mark = word.find('_');
  if (mark == std::string::npos || mark + 1 >= word.size())
    return {};
  size_t end = mark + 2;
  while (end < word.size() && (static_cast<unsigned char>(word[end]) & 0xC0) == 0x80)
    ++end;
  return word.substr(mark + 1, end - mark - 1);
}

// Two buttons of one box or picker on the same key would let a key press the wrong one.
TEST(DialogWords, TheButtonsShownTogetherHaveWordsAndDistinctKeysInEveryLanguage) {
  std::vector<std::vector<DialogWord>> together;
  for (uint32_t style = MB_OK; style <= MB_RETRYCANCEL; ++style) {
    std::vector<DialogWord> words;
    for (int answer : BoxButtons(style))
      words.push_back(BoxButtonWord(answer));
    together.push_back(words);
  }
  together.push_back({DialogWord::Cancel, DialogWord::Save});
  together.push_back({DialogWord::Cancel, DialogWord::Open});
  for (DialogLanguage language : LANGUAGES) {
    for (const auto& words : together) {
      std::set<std::string> keys;
      for (DialogWord word : words) {
        const std::string text = DialogWordText(language, word);
        EXPECT_FALSE(text.empty());
        const std::string key = AccessKey(text);
        if (!key.empty()) {
          EXPECT_TRUE(keys.insert(key).second) << text << " shares its key in a box";
        }
      }
    }
  }
}

TEST(DialogWords, TheReplaceQuestionNamesTheFileAsItIs) {
  for (DialogLanguage language : LANGUAGES) {
    const std::string question = ReplaceFileQuestion(language, "100%s %n{0}.fea");
    EXPECT_NE(question.find("100%s %n{0}.fea"), std::string::npos) << question;
  }
  EXPECT_EQ(ReplaceFileQuestion(DialogLanguage::German, "old.fea"),
            "Eine Datei namens „old.fea“ existiert bereits.\nMöchtest du sie ersetzen?");
}

// The suite numbers its languages as its texts do; a number it has no texts for reads English.
TEST(DialogWords, TheSuitesLanguageIndexNamesTheLanguage) {
  const struct {
    int index;
    DialogLanguage language;
  } cases[] = {{0, DialogLanguage::Japanese}, {1, DialogLanguage::English},
               {2, DialogLanguage::German},   {3, DialogLanguage::French},
               {4, DialogLanguage::English},  {-1, DialogLanguage::English}};
  for (const auto& c : cases)
    EXPECT_EQ(DialogLanguageOfIndex(c.index), c.language) << c.index;
}

}  // namespace
}  // namespace orvyn::platform
