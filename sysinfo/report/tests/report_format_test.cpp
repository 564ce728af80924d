#include "sysinfo/report/report_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace orvyn::sysinfo {
namespace {

std::string Text(const Utf8String& text) {
  return std::string(text.CStr(), text.ByteLength());
}

TEST(ReportFormat, SizesAsTheReportWritesThem) {
  EXPECT_EQ(Text(FormatMemorySize(0)), "0.000MB");
  EXPECT_EQ(Text(FormatMemorySize(1048576ull * 3 / 2)), "1.500MB");
  EXPECT_EQ(Text(FormatMemorySize(UINT64_MAX)), "17592186044416.000MB");
  EXPECT_EQ(Text(FormatVideoMemory(2147483648ull)), "2048.000 MB");
  DriveRecord drive = MakeDriveRecord("/home", DriveKind::RamDisk, VolumeSpace{1, 0});
  EXPECT_EQ(Text(drive.typeKey), "SYSTEM_RAMDISK_DRIVE");
  EXPECT_EQ(Text(drive.totalSpace), "SYSTEM_TOTALDISC_SPACE 0.000GB");
  EXPECT_EQ(Text(drive.freeSpace), "SYSTEM_FREEDISC_SPACE 0.000GB");
}

// A desktop in a language that writes "1,5" must not change the report.
TEST(ReportFormat, NumbersIgnoreTheLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = previous ? previous : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma on this machine";
  std::string memory = Text(FormatMemorySize(1572864));
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(memory, "1.500MB");
}

}  // namespace
}  // namespace orvyn::sysinfo
