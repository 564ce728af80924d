// The configuration text: what the writer produces and what the reader makes of files.
#include <gtest/gtest.h>

#include <string>

#include "foundation/config/boot_config.h"
#include "foundation/config/config_file.h"
#include "foundation/config/config_tokenizer.h"

namespace orvyn::foundation {
namespace {

// The full text for untouched defaults. An empty line stands before each section, a tab between
// name and value, and every line ends in CR LF. The lines follow slot order: two headings, then
// fifteen values.
const char kDefaultBootFile[] =
    "\r\n<HALCYON Boot Config File>\r\n"
    "\r\n<Version>\r\n"
    "Version\t2\r\n"
    "Language\t1\r\n"
    "Region\t1\r\n"
    "EulaAgreementNT\t0\r\n"
    "EulaAgreement\t0\r\n"
    "EulaAgreementExBitArray32\t0\r\n"
    "DX11Enabled\t1\r\n"
    "ExPackNotShowAgain\t0\r\n"
    "StartupCompleted\t0\r\n"
    "B4EulaAgreement\t0\r\n"
    "BrowserType\t0\r\n"
    "BootVersionCheckMode\t0\r\n"
    "ConfigReset\t0\r\n"
    "StartupCharaCreation\t1\r\n"
    "SkipConfirmExpansionInstallDialogID\t0\r\n";

// Writes a configuration to a std::string for comparison. The length is passed along, so the whole
// text is compared and not just the part up to a zero byte.
std::string WriteOf(ConfigFile& configuration) {
  Utf8String text;
  EXPECT_EQ(configuration.WriteText(text), CONFIG_RESULT_OK);
  return std::string(text.CStr(), text.ByteLength());
}

// A boot configuration with its keys defined and all values at their defaults. It is a plain
// struct, so a test can hold two of them, one to write and one to read.
struct BootFixture {
  BootFixture() { config.DefineKeys(); }
  uint32_t Value(uint32_t key) { return config.GetEntry(key).GetUint(); }
  BootConfig config;
};

TEST(ConfigText, DefaultBootConfigurationIsWrittenExactly) {
  BootFixture boot;
  EXPECT_EQ(WriteOf(boot.config), kDefaultBootFile);
}

// Each name here belongs to a slot before the previous one, so a reader that only searched forward
// would miss all but the first. Every value differs from its default, which makes a line that was
// passed over visible.
TEST(ConfigText, KeysInReverseOrderAllLoad) {
  BootFixture boot;
  boot.config.ParseText(Utf8String(
      "SkipConfirmExpansionInstallDialogID 7\r\nStartupCharaCreation 2\r\nConfigReset 1\r\n"
      "BootVersionCheckMode 2\r\nBrowserType 2\r\nB4EulaAgreement 1\r\nStartupCompleted 1\r\n"
      "ExPackNotShowAgain 9\r\nDX11Enabled 0\r\nEulaAgreementExBitArray32 5\r\n"
      "EulaAgreement 1\r\nEulaAgreementNT 1\r\nRegion 3\r\nLanguage 2\r\nVersion 1\r\n"
      "<Version>\r\n<HALCYON Boot Config File>\r\n"));
  // Indexed by key. The first two numbers stand for the section slots and are not compared, as the
  // loop starts at the version key.
  const uint32_t expected[] = {0, 0, 1, 2, 3, 1, 1, 5, 0, 9, 1, 1, 2, 2, 1, 2, 7};
  for (uint32_t key = BOOT_KEY_VERSION; key < kBootConfigSlots; ++key) {
    EXPECT_EQ(boot.Value(key), expected[key]) << key;
  }
  EXPECT_FALSE(boot.config.IsValid());  // Version 1 is within range but not a valid file
}

TEST(ConfigText, BootValuesOutOfRangeLoadAsDefaults) {
  BootFixture boot;
  boot.config.ParseText(Utf8String("Version\t2\r\nLanguage\t4\r\nRegion\t0\r\n"));
  EXPECT_EQ(boot.Value(BOOT_KEY_LANGUAGE), 1u);
  EXPECT_EQ(boot.Value(BOOT_KEY_REGION), 1u);
  // Region runs from 1 to 4. Clamping would turn 5 into 4, so the 1 shows that the default is
  // taken instead.
  boot.config.ParseText(Utf8String("Region\t5\r\n"));
  EXPECT_EQ(boot.Value(BOOT_KEY_REGION), 1u);
  boot.config.ParseText(Utf8String("Language 010"));
  EXPECT_EQ(boot.Value(BOOT_KEY_LANGUAGE), 1u);  // octal 8 is out of range
  // Further texts change only the keys they name. Version is still 2 from the first text, which is
  // why the configuration is valid at the end.
  boot.config.ParseText(Utf8String("Language 0x2"));
  EXPECT_EQ(boot.Value(BOOT_KEY_LANGUAGE), 2u);
  EXPECT_TRUE(boot.config.IsValid());
}

TEST(ConfigText, WrittenFileReadsBackToTheSameValues) {
  BootFixture written;
  written.config.GetEntry(BOOT_KEY_LANGUAGE).SetUint(3, RANGE_RESET);
  // The largest value of the type, to show that no bits are lost on the way through the text.
  written.config.GetEntry(BOOT_KEY_EULA_AGREEMENT_EX_BIT_ARRAY32).SetUint(kUintMax, RANGE_RESET);
  written.config.GetEntry(BOOT_KEY_REGION).SetUint(4, RANGE_RESET);
  BootFixture read;
  read.config.ParseText(Utf8String(WriteOf(written.config).c_str()));
  // Equal texts cover all slots at once. The next check compares the number itself, without going
  // through the writer again.
  EXPECT_EQ(WriteOf(read.config), WriteOf(written.config));
  EXPECT_EQ(read.Value(BOOT_KEY_EULA_AGREEMENT_EX_BIT_ARRAY32), kUintMax);
}

// A small configuration with every kind of slot, for the reader's rules.
class MixedConfig : public ConfigFile {
 public:
  // Number starts at 1 and Last at 7, so a check can tell an untouched or reset slot from one that
  // was read as 0. The custom section in slot 7 is where the reader stops looking for keys.
  MixedConfig() : ConfigFile(8) {
    SetEntry(0, ConfigEntry::MakeSection("<Test File>"));
    SetEntry(1, ConfigEntry::MakeUint("Number", 1, 0, 100));
    SetEntry(2, ConfigEntry::MakeString("Name", Utf8String("none")));
    SetEntry(3, ConfigEntry::MakeFloat("Ratio", 0.5f, 0.0f, 1.0f));
    // slot 4 stays empty
    SetEntry(5, ConfigEntry::MakeString("Path", Utf8String("{}")));
    SetEntry(6, ConfigEntry::MakeUint("Last", 7, 0, 100));
    SetEntry(7, ConfigEntry::MakeSection("<CUSTOM CONFIGURATION>"));
  }
  // Copies the characters, because the unparsed text is empty again once ParseText has returned.
  void OnUnparsedText() override { unparsed = GetUnparsedText().CStr(); }
  std::string unparsed;
};

TEST(ConfigText, ReaderCases) {
  // Each row gives a text and the five values expected after it, including those the text does not
  // touch. Number allows 0, so "Number abc" stores 0. Last -1 reads as 4294967295, is above 100
  // and goes back to 7. In "Path Last 9" the token after Path is the name of the next slot, so
  // Path keeps {} and Last becomes 9. An empty text looks the same to the reader, since a tab and
  // a line end leave no token.
  struct Case {
    const char* name;
    const char* text;
    uint32_t number;
    const char* nameText;
    float ratio;
    const char* path;
    uint32_t last;
  } cases[] = {
      {"in key order",
       "<Test File>\r\nNumber\t5\r\nName\tabc\r\nRatio\t0.250000\r\nPath\tp\r\nLast\t9\r\n", 5,
       "abc", 0.25f, "p", 9},
      {"any order", "Path p\nName abc\nNumber 5\nRatio 0.25\nLast 9\n", 5, "abc", 0.25f, "p", 9},
      {"byte-order mark", "\xEF\xBB\xBF<Test File>\r\nNumber\t5\r\nLast\t9\r\n", 5, "none", 0.5f,
       "{}", 9},
      {"LF only", "\n<Test File>\nNumber\t5\nName\tabc\nLast\t9\n", 5, "abc", 0.5f, "{}", 9},
      {"no header", "Number\t5\r\nLast\t9\r\n", 5, "none", 0.5f, "{}", 9},
      {"unknown name and its value passed over", "Number\t5\r\nColour\tred\r\nRatio\t0.75\r\n", 5,
       "none", 0.75f, "{}", 7},
      {"unknown name before everything", "Bogus 1 2 3 Last 9", 1, "none", 0.5f, "{}", 9},
      {"out of range value takes the default", "Number\t500\r\nRatio\t3.5\r\n", 1, "none", 0.5f,
       "{}", 7},
      {"quoted text with blanks", "Name\t\"two words here\"\r\nLast\t9\r\n", 1, "two words here",
       0.5f, "{}", 9},
      {"empty text keeps the value", "Name\t\r\nRatio\t0.75\r\n", 1, "none", 0.75f, "{}", 7},
      {"text equal to the next name keeps the value", "Path\tLast\t9\r\n", 1, "none", 0.5f, "{}",
       9},
      {"missing value at the end", "Number 5 Last", 5, "none", 0.5f, "{}", 7},
      {"later value replaces an earlier one", "Number 5 Name x Number 6", 6, "x", 0.5f, "{}", 7},
      // A missing value takes the next name as its value (a name reads as 0, out of range:
      // default); that name's own key is only found again by the way back from the next token.
      {"missing unsigned value", "Number\r\nLast\t9\r\nPath\tq\r\n", 0, "none", 0.5f, "q", 7},
      // A header without '>' swallows everything up to the next '>'.
      {"header without its closing bracket", "<Test File\r\nNumber\t5\r\n<x>\r\nLast\t9\r\n", 1,
       "none", 0.5f, "{}", 9},
      {"octal, hexadecimal and negative numbers", "Number 010 Last 0x2", 8, "none", 0.5f, "{}", 2},
      {"number not parsing", "Number abc Last -1", 0, "none", 0.5f, "{}", 7},
      {"keys after the custom section are left alone", "Last 9 <CUSTOM CONFIGURATION> Number 5", 1,
       "none", 0.5f, "{}", 9},
  };
  // A new configuration for each case, so no value is carried over from the one before.
  for (const Case& c : cases) {
    MixedConfig config;
    config.ParseText(Utf8String(c.text));
    EXPECT_EQ(config.GetEntry(1).GetUint(), c.number) << c.name;
    EXPECT_STREQ(config.GetEntry(2).GetText().CStr(), c.nameText) << c.name;
    EXPECT_FLOAT_EQ(config.GetEntry(3).GetFloat(), c.ratio) << c.name;
    EXPECT_STREQ(config.GetEntry(5).GetText().CStr(), c.path) << c.name;
    EXPECT_EQ(config.GetEntry(6).GetUint(), c.last) << c.name;
  }
}

TEST(ConfigText, TokensAfterTheCustomSectionGoToTheUnparsedHandler) {
  MixedConfig config;
  config.ParseText(Utf8String("Number 5\r\n<CUSTOM CONFIGURATION>\r\nExtra 1\r\nMore \"a b\"\r\n"));
  // Each token is followed by a blank and a line feed. The original line breaks and the quotes are
  // gone, so "a b" can no longer be told from an unquoted line.
  EXPECT_EQ(config.unparsed, "Extra \n1 \nMore \na b \n");
  EXPECT_TRUE(config.GetUnparsedText().IsEmpty());
  EXPECT_EQ(config.GetEntry(1).GetUint(), 5u);
}

// The same text is read with two layouts. With two slots the last one is A, and what follows its
// value goes to the handler. With a third slot left empty at the end, the handler receives nothing
// and the extra tokens are dropped.
TEST(ConfigText, TextAfterTheLastKeyIsUnparsedUnlessTheSlotsEndEmpty) {
  class Recorder : public ConfigFile {
   public:
    explicit Recorder(bool endsEmpty) : ConfigFile(endsEmpty ? 3 : 2) {
      SetEntry(0, ConfigEntry::MakeSection("<H>"));
      SetEntry(1, ConfigEntry::MakeUint("A", 0, 0, 9));
    }
    void OnUnparsedText() override { unparsed = GetUnparsedText().CStr(); }
    // A start value that no text here produces, so a handler that was never called differs from
    // one called with empty text.
    std::string unparsed = "(none)";
  };
  Recorder named(false), endsEmpty(true);
  named.ParseText(Utf8String("<H> A 3 junk 7"));
  endsEmpty.ParseText(Utf8String("<H> A 3 junk 7"));
  EXPECT_EQ(named.unparsed, "junk \n7 \n");
  EXPECT_EQ(endsEmpty.unparsed, "(none)");
  EXPECT_EQ(named.GetEntry(1).GetUint(), 3u);
  EXPECT_EQ(endsEmpty.GetEntry(1).GetUint(), 3u);
}

// Covers the value forms in one file: a text with a blank gets quotes, an empty text leaves
// nothing after the tab, and a float has six decimals. The empty slot 4 gives no line at all.
TEST(ConfigText, WriterLineForms) {
  MixedConfig config;
  config.GetEntry(2).SetString(Utf8String("two words"));
  config.GetEntry(3).SetFloat(0.55f);
  config.GetEntry(5).SetString(Utf8String());
  EXPECT_EQ(WriteOf(config),
            "\r\n<Test File>\r\n"
            "Number\t1\r\n"
            "Name\t\"two words\"\r\n"
            "Ratio\t0.550000\r\n"
            "Path\t\r\n"
            "Last\t7\r\n"
            "\r\n<CUSTOM CONFIGURATION>\r\n");
}

// Tabs, line breaks and quotes are removed from a text when it is written. A tab or line break
// left in an unquoted text would split it into several tokens, and a quote inside a quoted text
// would end it early. The value therefore changes on a round trip: "a\tb" comes back as "ab".
TEST(ConfigText, WriterLeavesLineBreakingCharactersOutOfTexts) {
  struct Case {
    const char* value;
    const char* line;
    const char* readBack;
  } cases[] = {
      {"a\tb", "Name\tab\r\n", "ab"},
      {"line1\r\nline2", "Name\tline1line2\r\n", "line1line2"},
      {"say \"hi\" there", "Name\t\"say hi there\"\r\n", "say hi there"},
      {"\"", "Name\t\r\n", "none"},  // nothing left: written empty, so the value is kept on reading
  };
  for (const Case& c : cases) {
    MixedConfig config;
    config.GetEntry(2).SetString(Utf8String(c.value));
    const std::string text = WriteOf(config);
    EXPECT_NE(text.find(c.line), std::string::npos) << c.value;
    // A new configuration, where Name is "none". In the last case that value remains, because an
    // empty text on a line is not read as a value.
    MixedConfig read;
    read.ParseText(Utf8String(text.c_str()));
    EXPECT_STREQ(read.GetEntry(2).GetText().CStr(), c.readBack) << c.value;
    EXPECT_EQ(read.GetEntry(6).GetUint(), 7u) << c.value;  // the lines after it still read
  }
}

// Saving rounds: 0.1234567 is written as 0.123457 and read back as that. The two differ by about
// forty float steps and EXPECT_FLOAT_EQ accepts four, so the check can tell them apart.
TEST(ConfigText, FloatReadsBackAsItsSixDecimalForm) {
  MixedConfig config;
  config.GetEntry(3).SetFloat(0.1234567f);
  MixedConfig read;
  read.ParseText(Utf8String(WriteOf(config).c_str()));
  EXPECT_FLOAT_EQ(read.GetEntry(3).GetFloat(), 0.123457f);
}

// After a value is read, the search goes on with the slots behind it, so the second Zoom reaches
// slot 2. The ranges prove it: 10 does not fit slot 1, which ends at 0.78.
TEST(ConfigText, DuplicateNamesAreReachedInFileOrder) {
  ConfigFile config(4);
  config.SetEntry(0, ConfigEntry::MakeSection("<H>"));
  config.SetEntry(1, ConfigEntry::MakeFloat("Zoom", 0.61f, 0.69f, 0.78f));
  config.SetEntry(2, ConfigEntry::MakeFloat("Zoom", 6.0f, 1.5f, 20.0f));
  config.SetEntry(3, ConfigEntry::MakeUint("After", 0, 0, 9));
  config.ParseText(Utf8String("<H> Zoom 0.7 Zoom 10 After 1"));
  EXPECT_FLOAT_EQ(config.GetEntry(1).GetFloat(), 0.7f);
  EXPECT_FLOAT_EQ(config.GetEntry(2).GetFloat(), 10.0f);
  // The way back always lands on the first slot of a name.
  config.ParseText(Utf8String("After 2 Zoom 0.75"));
  EXPECT_FLOAT_EQ(config.GetEntry(1).GetFloat(), 0.75f);
  // Slot 2 still has the 10 from the first text, so the single Zoom line changed slot 1 alone.
  EXPECT_FLOAT_EQ(config.GetEntry(2).GetFloat(), 10.0f);
}

// A configuration that can be attached to another one. The name it returns is the marker line that
// separates the two in the text.
class AppendedPart : public ConfigFile {
 public:
  AppendedPart() : ConfigFile(2) {
    SetEntry(0, ConfigEntry::MakeSection("<Part>"));
    SetEntry(1, ConfigEntry::MakeUint("Inner", 0, 0, 9));
  }
  const char* GetAppendName() const override { return "[appended]"; }
};

TEST(ConfigText, AppendedConfigurationFollowsUnderItsName) {
  // Both configurations have a key called Inner, so only the marker decides which of them a line
  // belongs to.
  ConfigFile outer(2);
  outer.SetEntry(0, ConfigEntry::MakeSection("<Outer>"));
  outer.SetEntry(1, ConfigEntry::MakeUint("Inner", 0, 0, 9));
  AppendedPart part;
  EXPECT_TRUE(outer.SetAppended(&part));
  // Set after attaching, and the 4 is still written: the writer reads the attached configuration
  // when it writes, not when it is attached.
  part.GetEntry(1).SetUint(4, RANGE_RESET);
  // The marker stands between single line feeds, while all other lines end in CR LF. The attached
  // text then starts with its own empty line.
  EXPECT_EQ(WriteOf(outer), "\r\n<Outer>\r\nInner\t0\r\n\n[appended]\n\r\n<Part>\r\nInner\t4\r\n");

  ConfigFile readOuter(2);
  readOuter.SetEntry(0, ConfigEntry::MakeSection("<Outer>"));
  readOuter.SetEntry(1, ConfigEntry::MakeUint("Inner", 0, 0, 9));
  AppendedPart readPart;
  readOuter.SetAppended(&readPart);
  // The reader needs readPart attached beforehand, as the marker name comes from it. Inner 2 goes
  // to the outer configuration and Inner 5, after the marker, to the part.
  readOuter.ParseText(Utf8String("<Outer> Inner 2\n[appended]\n<Part> Inner 5"));
  EXPECT_EQ(readOuter.GetEntry(1).GetUint(), 2u);
  EXPECT_EQ(readPart.GetEntry(1).GetUint(), 5u);

  // Clearing takes the configuration the caller believes is attached. If another one is attached,
  // the call returns false and leaves it in place. With nothing attached it succeeds for whatever
  // is passed.
  AppendedPart other;
  EXPECT_FALSE(readOuter.ClearAppended(&other));
  EXPECT_EQ(readOuter.GetAppended(), &readPart);
  EXPECT_TRUE(readOuter.ClearAppended(&readPart));
  EXPECT_TRUE(readOuter.ClearAppended(&other));  // none set
}

}  // namespace
}  // namespace orvyn::foundation
