// A desktop in a language that writes "1,5" must not change the report, which goes to support.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "sysinfo/report/report_format.h"
#include "testsupport/comma_locale.h"

namespace orvyn::sysinfo {
namespace {

TEST(ReportFormat, NumbersIgnoreTheLocale) {
  testsupport::CommaLocale comma;
  ASSERT_TRUE(comma.Compiled()) << "localedef could not compile " << testsupport::CommaLocale::kName
                                << " (scripts/setup installs the locales package)";
  const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_NE(std::setlocale(LC_NUMERIC, testsupport::CommaLocale::kName), nullptr);
  const Utf8String memory = FormatMemorySize(1572864);
  const Utf8String video = FormatVideoMemory(2147483648ull);
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(std::string(memory.CStr(), memory.ByteLength()), "1.500MB");
  EXPECT_EQ(std::string(video.CStr(), video.ByteLength()), "2048.000 MB");
}

}  // namespace
}  // namespace orvyn::sysinfo
