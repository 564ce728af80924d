#pragma once
// The tools' UI language: chosen once at start from the boot configuration's Language line, else
// from the system's default language, and held for the whole process. A UI text is string number
// base + language.
#include <cstdint>
#include <optional>
#include <string_view>

namespace orvyn::sysinfo {

enum UiLanguage : int32_t {
  UI_LANG_JAPANESE = 0,
  UI_LANG_ENGLISH = 1,
  UI_LANG_GERMAN = 2,
  UI_LANG_FRENCH = 3,
  UI_LANG_CHINESE = 4,
};

// The first digit 0-4 after "Language" at the start of a line, before that line ends; nothing when
// there is no such line or no such digit on it.
std::optional<UiLanguage> UiLanguageFromBootConfigText(std::string_view text);

// Japanese, the Chinese ids, the German ids and the French ids; English for every other id.
UiLanguage UiLanguageForLangId(uint16_t langId);

// The boot configuration of the user folder decides (when the folder is given and the file can be
// read), else the language id.
UiLanguage ChooseUiLanguage(const std::optional<std::string>& userFolder,
                            uint16_t systemDefaultLangId);

// Chooses from the game user folder and the system's default language and keeps the result.
UiLanguage SelectUiLanguage();

UiLanguage GetUiLanguage();
void SetUiLanguage(UiLanguage language);

}  // namespace orvyn::sysinfo
