#include "sysinfo/report/report_format.h"
#include "sysinfo/testing/text_of.h"

#include <gtest/gtest.h>

#include <string>

namespace orvyn::sysinfo {
namespace {

using testing::Text;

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

}  // namespace
}  // namespace orvyn::sysinfo
