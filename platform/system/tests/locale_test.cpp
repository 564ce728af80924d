/*
 * Checks conversions that need no particular system state: locale names to language ids, the text
 * of a user-dirs file to the documents folder, and file system numbers to names. The last test
 * instead asks the running process for its own path.
 */
#include "platform/system/locale.h"
#include "platform/system/known_folders.h"

#include <gtest/gtest.h>

namespace orvyn::platform {
namespace {

TEST(LocaleTest, LocaleNamesGiveWindowsLanguageIds) {
  // A language id is the sublanguage shifted left by 10 bits, with the primary language below:
  // en_GB is 2 << 10 | 0x09 = 0x0809. Encoding and "@euro" do not change the result.
  struct Case {
    const char* name;
    uint16_t langId;
  } cases[] = {
      {"ja_JP.UTF-8", 0x0411},
      {"en_US.UTF-8", 0x0409},
      {"en_GB", 0x0809},
      {"en_CA.utf8", 0x1009},
      {"de_DE.UTF-8", 0x0407},
      {"de_AT@euro", 0x0C07},
      {"fr_CA.UTF-8", 0x0C0C},
      {"fr_FR", 0x040C},
      {"zh_CN.UTF-8", 0x0804},
      {"zh_TW", 0x0404},
      {"ar_AE", 0x3801},
      {"es_ES", 0x040A},
      {"pt_BR", 0x0416},
      {"pt_PT", 0x0816},
      {"en", 0x0409},
      {"C", 0x0409},
      {"POSIX", 0x0409},
      {"C.UTF-8", 0x0409},
      {"tlh_XX", kLangIdCustomUnspecified},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LangIdFromLocaleName(c.name), c.langId);
  }
}

TEST(KnownFoldersTest, DocumentsLineOfUserDirs) {
  EXPECT_EQ(
      ParseUserDirsDocuments(
          "# c\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "/home/a"),
      "/home/a/Docs");
  EXPECT_EQ(ParseUserDirsDocuments("XDG_DOCUMENTS_DIR=\"/data/docs\"\n", "/home/a"), "/data/docs");
  // A relative folder is refused, and so is text without the documents line.
  EXPECT_FALSE(ParseUserDirsDocuments("XDG_DOCUMENTS_DIR=\"relative\"\n", "/home/a"));
  EXPECT_FALSE(ParseUserDirsDocuments("", "/home/a"));
}

TEST(KnownFoldersTest, FileSystemNamesAsWindowsReportsThem) {
  EXPECT_EQ(FileSystemNameForMagic(0x5346544E), "NTFS");
  EXPECT_EQ(FileSystemNameForMagic(0x4D44), "FAT32");
  EXPECT_EQ(FileSystemNameForMagic(0x2011BAB0), "exFAT");
  EXPECT_EQ(FileSystemNameForMagic(0x9660), "CDFS");
  EXPECT_EQ(FileSystemNameForMagic(0x15013346), "UDF");
}

TEST(KnownFoldersTest, ModuleFileIsThisTestProgram) {
  auto path = GetModuleFileName();
  ASSERT_TRUE(path);
  // Tied to the name of the test program, so renaming that breaks this test.
  EXPECT_NE(path->find("platform_system_tests"), std::string::npos);
}

}  // namespace
}  // namespace orvyn::platform
