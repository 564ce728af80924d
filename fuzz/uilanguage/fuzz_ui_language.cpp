// Hostile boot configurations: the tools' language search never reads past the text, and a
// language it finds is one of the five and stands on a Language line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "sysinfo/commons/ui_language.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto language = orvyn::sysinfo::UiLanguageFromBootConfigText(text);
  if (language) {
    if (*language < orvyn::sysinfo::UI_LANG_JAPANESE || *language > orvyn::sysinfo::UI_LANG_CHINESE)
      __builtin_trap();
    size_t key = text.find("Language");
    if (key == std::string_view::npos)
      __builtin_trap();
  }
  return 0;
}
