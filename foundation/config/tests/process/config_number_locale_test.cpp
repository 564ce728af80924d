// Numbers in configuration text are read and written the same whatever the process locale says.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "foundation/config/config_number.h"
#include "testsupport/comma_locale.h"

namespace orvyn::foundation {
namespace {

using testsupport::CommaLocale;

TEST(ConfigNumber, IgnoresTheProcessLocale) {
  CommaLocale comma;
  ASSERT_TRUE(comma.Compiled()) << "localedef could not compile " << CommaLocale::kName
                                << " (scripts/setup installs the locales package)";
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_NE(std::setlocale(LC_NUMERIC, CommaLocale::kName), nullptr);
  // The locale really writes a comma: the C library's own formatting follows it.
  char formatted[16];
  std::snprintf(formatted, sizeof formatted, "%.1f", 0.5);
  EXPECT_STREQ(formatted, "0,5");

  struct Case {
    double value;
    const char* text;
  } written[] = {{0.5, "0.500000"}, {-1234.25, "-1234.250000"}, {6.0, "6.000000"}};
  for (const Case& c : written) {
    Utf8String out;
    AppendFixedText(out, c.value);
    EXPECT_STREQ(out.CStr(), c.text);
  }
  struct Read {
    const char* text;
    double value;
  } read[] = {{"0.25", 0.25}, {"1,5", 1.0}, {"-2.5e1", -25.0}};
  for (const Read& r : read) {
    EXPECT_DOUBLE_EQ(ParseDouble(r.text), r.value) << r.text;
  }
  std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
}  // namespace orvyn::foundation
