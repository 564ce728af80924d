#include "sysinfo/report/report_field.h"

#include <gtest/gtest.h>

#include <string>

namespace orvyn::sysinfo {
namespace {

constexpr char R[] = "\xEF\xBF\xBD";  // U+FFFD

TEST(ReportField, HostileTextsBecomeOneLineOfWellFormedText) {
  const struct {
    const char* what;
    std::string text;
    std::string field;
  } cases[] = {
      {"a forged line", "x\nSYSTEM_OS\tForged 11",
       std::string("x") + R + "SYSTEM_OS" + R + "Forged 11"},
      {"CR LF", "a\r\nb", std::string("a") + R + R + "b"},
      {"NUL", std::string("a\0b", 3), std::string("a") + R + "b"},
      {"other C0, DEL", "\x01\x1b[2J\x7f", std::string(R) + R + "[2J" + R},
      {"C1 next line and CSI",
       "a\xC2\x85"
       "b\xC2\x9B",
       std::string("a") + R + "b" + R},
      {"line and paragraph separators",
       "a\xE2\x80\xA8"
       "b\xE2\x80\xA9",
       std::string("a") + R + "b" + R},
      {"bytes that are not UTF-8", "caf\xE9 \xFF\xFE", std::string("caf") + R + " " + R + R},
      {"a character cut short at the end", "ab\xE2\x82", std::string("ab") + R + R},
      {"an overlong slash",
       "\xC0\xAF"
       "etc",
       std::string(R) + R + "etc"},
      {"an encoded surrogate", "\xED\xA0\x80", std::string(R) + R + R},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", std::string(R) + R + R + R},
      {"well-formed text stays", "café ☕ 日本 \xF0\x9F\x98\x80 /opt/a b",
       "café ☕ 日本 \xF0\x9F\x98\x80 /opt/a b"},
      {"nothing", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReportField(c.text), c.field);
  }
}

TEST(ReportField, AVeryLongTextIsCleanedToItsEnd) {
  std::string text(1 << 20, 'x');
  text[text.size() / 2] = '\n';
  text.back() = '\t';
  const std::string field = ReportField(text);
  EXPECT_EQ(field.size(), text.size() + 4);
  EXPECT_EQ(field.find('\n'), std::string::npos);
  EXPECT_EQ(field.find('\t'), std::string::npos);
}

// A field of the storage line, whose fields are parted by four blanks: its own blanks never read
// as that gap, and a field with single blanks stays as it is.
TEST(ReportGappedField, AFieldsOwnBlanksNeverReadAsTheGap) {
  const struct {
    const char* what;
    std::string text;
    std::string field;
  } cases[] = {
      {"a gap forged inside", "/mnt/a    SYSTEM_RAMDISK_DRIVE",
       "/mnt/a\\040\\040\\040\\040SYSTEM_RAMDISK_DRIVE"},
      {"two blanks", "/mnt/a  b", "/mnt/a\\040\\040b"},
      {"a blank at the start and at the end", " /mnt/a ", "\\040/mnt/a\\040"},
      {"only blanks", "   ", "\\040\\040\\040"},
      {"one blank alone", " ", "\\040"},
      {"single blanks inside stay", "/media/My Disk", "/media/My Disk"},
      {"a space text stays", "SYSTEM_TOTALDISC_SPACE 1.500GB", "SYSTEM_TOTALDISC_SPACE 1.500GB"},
      {"a tab stays replaced", "/mnt/a\t\tb", std::string("/mnt/a") + R + R + "b"},
      {"nothing", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReportGappedField(c.text), c.field);
  }
}

TEST(ReportBlock, KeepsOnlyItsLineFeeds) {
  EXPECT_EQ(ReportBlock("one\ntwo\r\nthree\tfour\x85"),
            std::string("one\ntwo") + R + "\nthree" + R + "four" + R);
}

}  // namespace
}  // namespace orvyn::sysinfo
