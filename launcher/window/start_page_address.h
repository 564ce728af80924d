#pragma once
// The publisher's start page address: its base, the page language the boot configuration's region
// and language choose, and the current UTC hour.
#include <cstdint>
#include <ctime>
#include <string>

namespace orvyn::launcher {

// "ja", "en", "en_gb", "de" or "fr".
const char* StartPageLanguage(int32_t region, int32_t language);
// "%Y-%m-%d-%H" of the time in UTC.
std::string UtcHourText(std::time_t now);
// base + "index.html?rc_lang=" + code + "&time=" + hour.
std::string StartPageAddress(const std::string& base, int32_t region, int32_t language,
                             std::time_t now);

}  // namespace orvyn::launcher
