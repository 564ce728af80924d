/*
 * Builds the start page address from a base, a language code and an hour stamp. Region and
 * language together choose the code, and the stamp keeps the address the same within one UTC hour.
 */
#include "launcher/window/start_page_address.h"

#include <chrono>
#include <cstdio>

namespace orvyn::launcher {

const char* StartPageLanguage(int32_t region, int32_t language) {
  if (region == 1 && language == 0)
    return "ja";
  if (region == 2 && language == 1)
    return "en";
  // Region 3 alters just one result: language 1 becomes "en_gb" instead of "en". Its other
  // languages get the same codes as the switch below, which also turns unknown values into "en".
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
  // The calendar of the library, the same on every system (Windows' runtime refuses times
  // before 1970).
  const std::chrono::sys_seconds at{std::chrono::seconds(now)};
  // Floor rounds down before the epoch too, which keeps the hour within 0 to 23: -3600 seconds
  // becomes hour 23 of the previous day, not hour -1.
  const std::chrono::sys_days day = std::chrono::floor<std::chrono::days>(at);
  const std::chrono::year_month_day date(day);
  const auto hour = std::chrono::duration_cast<std::chrono::hours>(at - day).count();
  char text[80];
  const int length =
      std::snprintf(text, sizeof(text), "%04d-%02u-%02u-%02d", static_cast<int>(date.year()),
                    static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                    static_cast<int>(hour));
  return length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
}

std::string StartPageAddress(const std::string& base, int32_t region, int32_t language,
                             std::time_t now) {
  return base + "index.html?rc_lang=" + StartPageLanguage(region, language) +
         "&time=" + UtcHourText(now);
}

}  // namespace orvyn::launcher
