#include "launcher/window/start_page_address.h"

namespace orvyn::launcher {

const char* StartPageLanguage(int32_t region, int32_t language) {
  if (region == 1 && language == 0)
    return "ja";
  if (region == 2 && language == 1)
    return "en";
  if (region == 3) {
    switch (language) {
      case 1:
        return "en_gb";
      case 2:
        return "de";
      case 3:
        return "fr";
      default:
        break;
    }
  }
  switch (language) {
    case 0:
      return "ja";
    case 2:
      return "de";
    case 3:
      return "fr";
    default:
      return "en";
  }
}

std::string UtcHourText(std::time_t now) {
  std::tm utc{};
  if (gmtime_r(&now, &utc) == nullptr)
    return {};
  char text[80];
  const size_t length = std::strftime(text, sizeof(text), "%Y-%m-%d-%H", &utc);
  return std::string(text, length);
}

std::string StartPageAddress(const std::string& base, int32_t region, int32_t language,
                             std::time_t now) {
  return base + "index.html?rc_lang=" + StartPageLanguage(region, language) +
         "&time=" + UtcHourText(now);
}

}  // namespace orvyn::launcher
