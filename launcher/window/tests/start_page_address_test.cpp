// The start page's address: language by region and language, and the UTC hour.
#include <gtest/gtest.h>

#include "launcher/window/start_page_address.h"

namespace orvyn::launcher {
namespace {

// Language 1 is the case where region matters here: region 3 turns "en" into "en_gb". The unlisted
// language 7 falls back to "en".
TEST(StartPageAddress, TheLanguageFollowsRegionAndLanguage) {
  struct Case {
    int32_t region, language;
    const char* code;
  };
  const Case cases[] = {
      {1, 0, "ja"}, {2, 1, "en"}, {3, 1, "en_gb"}, {3, 2, "de"}, {3, 3, "fr"}, {1, 2, "de"},
      {1, 1, "en"}, {2, 0, "ja"}, {3, 0, "ja"},    {4, 3, "fr"}, {2, 7, "en"}, {0, 1, "en"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(StartPageLanguage(c.region, c.language), c.code) << c.region << "/" << c.language;
}

// Minutes are dropped, not rounded: 23:30 stays hour 23. The moment lies half an hour before the
// new year, so a conversion to local time east of UTC would show up as a wrong year.
TEST(StartPageAddress, CarriesTheUtcHour) {
  EXPECT_EQ(UtcHourText(1767223800), "2025-12-31-23");  // 23:30 UTC on 31 December 2025
  EXPECT_EQ(UtcHourText(0), "1970-01-01-00");
  EXPECT_EQ(StartPageAddress("https://127.0.0.1:4443/version_4_0_win/", 3, 1, 1767223800),
            "https://127.0.0.1:4443/version_4_0_win/index.html?rc_lang=en_gb&time=2025-12-31-23");
}

}  // namespace
}  // namespace orvyn::launcher
