/*
 * Turns a base number into the string number for the process's UI language and loads that text.
 */
#include "configbackup/tool/tool_strings.h"

namespace orvyn::configbackup {

uint32_t TableLanguage(sysinfo::UiLanguage language) {
  // Values outside the range from Japanese to French get English, so base 550 becomes 551.
  if (language < sysinfo::UI_LANG_JAPANESE || language > sysinfo::UI_LANG_FRENCH)
    return sysinfo::UI_LANG_ENGLISH;
  return static_cast<uint32_t>(language);
}

uint32_t LocalizedStringId(uint32_t baseId) {
  return baseId + TableLanguage(sysinfo::GetUiLanguage());
}

std::u16string LoadLocalizedString(uint32_t baseId) {
  return LoadConfigToolString(LocalizedStringId(baseId));
}

}  // namespace orvyn::configbackup
