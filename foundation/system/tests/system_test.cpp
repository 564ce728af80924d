/*
 * Checks the language, region, path, build revision and updater look-ups, mostly through tables of
 * inputs and expected results. Where a result depends on the machine, the tests mostly call the
 * variant that takes the locale, the registry or the program path as an argument. Registry and
 * file search tests work in a temporary folder, and the user name and temp folder test sets its
 * own environment variables. GetGameFolderUtf8 and GetBuildRevision are called as they are and
 * checked only loosely.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "foundation/system/build_revision.h"
#include "foundation/system/language_region.h"
#include "foundation/system/path_helper.h"
#include "foundation/system/path_provider.h"
#include "foundation/system/updater_system.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"
#include "testsupport/utf8_path.h"

namespace orvyn::foundation {
namespace {
namespace fs = std::filesystem;
using platform::Registry;
using platform::RegistryRoot;

using testsupport::GenericUtf8Text;
using testsupport::ScopedEnv;
using testsupport::TempFolder;
using testsupport::Utf8Path;

std::u16string W(const char* text) {
  std::u16string wide;
  Utf8String(text).ToWideString(wide);
  return wide;
}

std::string Utf8Of(const std::u16string& wide) {
  return Utf8String(wide).CStr();
}

TEST(LanguageRegionTest, RegistryFirstThenLocale) {
  TempFolder temp;
  Registry registry(Utf8Path(temp.Root()));
  struct Case {
    // An empty optional means that no value is written, so the locale alone decides the result.
    std::optional<uint32_t> registryLanguage;
    uint16_t locale;
    int32_t expected;
  } cases[] = {
      {2, 0x0411, 2},
      {2, 0x0409, 2},  // the registry wins whatever the locale
      {5, 0x0411, 1},
      {4, 0x0407, 1},  // Chinese values read as English
      {9, 0x0407, 2},
      {std::nullopt, 0x040C, 3},
      {std::nullopt, 0x0804, 1},  // Chinese locale → English
      {std::nullopt, 0x0416, 1},  // unlisted locale → English
      {0, 0x0409, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "locale " << std::hex << c.locale);
    // The cases share one registry. Without this delete, a case with no registry value would read
    // the number left by the case before it.
    registry.DeleteValue(RegistryRoot::LocalMachine, PRODUCT_REGISTRY_KEY, "Language");
    if (c.registryLanguage)
      registry.WriteDword(RegistryRoot::LocalMachine, PRODUCT_REGISTRY_KEY, "Language",
                          *c.registryLanguage);
    EXPECT_EQ(DetectLanguage(registry, c.locale), c.expected);
  }
  // A value of the wrong type is no value.
  registry.WriteString(RegistryRoot::LocalMachine, PRODUCT_REGISTRY_KEY, "Language", "2");
  // The answer for "no value" is -1 because 0 is a language of its own: the last case above stores
  // 0 and gets 0 although its locale is English.
  EXPECT_EQ(ReadRegistryLanguage(registry), -1);
}

TEST(LanguageRegionTest, LocaleTables) {
  // Language and region are answered separately. 0x0409 and 0x0809 share language 1 but lie in
  // regions 2 and 3, and 0x0419 has no listed language (-1) yet still has region 3.
  struct Case {
    uint16_t langId;
    int32_t language;
    int32_t region;
  } cases[] = {
      {0x0411, 0, 1},  {0x0C0C, 3, 2},  {0x0809, 1, 3},  {0x0409, 1, 2},  {0x1009, 1, 2},
      {0x0C09, 1, 3},  {0x0804, 4, 2},  {0x0C04, 5, 2},  {0x0407, 2, 3},  {0x0C07, 2, 3},
      {0x0419, -1, 3}, {0x3801, -1, 2}, {0x4001, -1, 3}, {0x0412, -1, 2}, {0x0403, -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.langId);
    EXPECT_EQ(LocaleLanguageForLangId(c.langId), c.language);
    EXPECT_EQ(LocaleRegionForLangId(c.langId), c.region);
  }
}

TEST(LanguageRegionTest, RegionValueIsTakenAsStored) {
  TempFolder temp;
  Registry registry(Utf8Path(temp.Root()));
  // Nothing is stored yet, so the locale decides: 0x0809 gives 3, as in the table above.
  EXPECT_EQ(DetectRegion(registry, 0x0809), 3);
  registry.WriteDword(RegistryRoot::LocalMachine, PRODUCT_REGISTRY_KEY, "Region", 7);
  // A stored 7 comes back unchanged although the locale table gives only 1 to 3 here. Callers that
  // need that range go through DetectRegionInRange, which turns 7 into 1.
  EXPECT_EQ(DetectRegion(registry, 0x0809), 7);
}

TEST(PathHelperTest, JoinsAndCuts) {
  std::u16string path = W("C:\\X\\boot");
  EXPECT_TRUE(PathHelper::Append(path, W("\\orvynupdater64.exe")));
  // The appended part starts with a separator of its own, yet the result has just one at the
  // joint, and the backslashes of both parts have become '/'.
  EXPECT_EQ(Utf8Of(path), "C:/X/boot/orvynupdater64.exe");
  std::u16string tooLong = W("/a");
  // A join that would be too long is refused as a whole: the path keeps its old text instead of a
  // shortened one.
  EXPECT_FALSE(PathHelper::Append(tooLong, std::u16string(300, u'b')));
  EXPECT_EQ(Utf8Of(tooLong), "/a");

  // A path that is not cut keeps its text. "/top" is refused because its only separator is the
  // first character, while "C:/X/" loses just the trailing separator, the component after it being
  // empty.
  struct Case {
    const char* path;
    bool cut;
    const char* after;
  } cases[] = {
      {"C:/X/boot/a.exe", true, "C:/X/boot"},
      {"C:/X/", true, "C:/X"},
      {"noseparator", false, "noseparator"},
      {"/top", false, "/top"},
      {"a\\b", true, "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::u16string p = W(c.path);
    EXPECT_EQ(PathHelper::RemoveLastComponent(p), c.cut);
    EXPECT_EQ(Utf8Of(p), c.after);
  }
}

TEST(PathHelperTest, FindUpwardSearchesFromTheProgramFolderUp) {
  TempFolder temp;
  fs::create_directories(Utf8Path(temp.Root()) / "X" / "boot");
  std::u16string program =
      W(GenericUtf8Text(Utf8Path(temp.Root()) / "X" / "boot" / "orvynboot64.exe").c_str());
  std::u16string found;

  // Only the folders exist so far, so the search answers 0 and leaves the output empty.
  EXPECT_EQ(PathHelper::FindUpwardFrom(program, u"orvynupdater64.exe", found), 0);
  EXPECT_TRUE(found.empty());

  std::ofstream(Utf8Path(temp.Root()) / "X" / "orvynupdater64.exe") << "x";
  // The file lies one level above the program's folder. The answer 1 stands for a file, and the
  // output is its full path.
  EXPECT_EQ(PathHelper::FindUpwardFrom(program, u"orvynupdater64.exe", found), 1);
  EXPECT_EQ(Utf8Of(found), GenericUtf8Text(Utf8Path(temp.Root()) / "X" / "orvynupdater64.exe"));

  std::ofstream(Utf8Path(temp.Root()) / "X" / "boot" / "orvynupdater64.exe") << "x";
  // Both folders now hold the file and the nearer one wins, which shows that the search begins in
  // the program's own folder.
  EXPECT_EQ(PathHelper::FindUpwardFrom(program, u"orvynupdater64.exe", found), 1);
  EXPECT_EQ(Utf8Of(found),
            GenericUtf8Text(Utf8Path(temp.Root()) / "X" / "boot" / "orvynupdater64.exe"));

  // A folder of the name answers 2 and ends the search.
  fs::create_directories(Utf8Path(temp.Root()) / "X" / "game");
  EXPECT_EQ(PathHelper::FindUpwardFrom(program, u"game", found), 2);
}

TEST(PathProviderTest, GameFolderIsTheSiblingOfTheProgramFolder) {
  EXPECT_EQ(GameFolderForModulePath("/opt/halcyon/boot/orvynboot64.exe"),
            Utf8String("/opt/halcyon/game"));
  // The part that remains keeps its backslashes; only the added "/game" uses '/'.
  EXPECT_EQ(GameFolderForModulePath("C:\\X\\boot\\a.exe"), Utf8String("C:\\X/game"));
  EXPECT_FALSE(GameFolderForModulePath("a.exe"));
  // This path has separators enough for both cuts, so it is the length check that refuses it.
  EXPECT_FALSE(GameFolderForModulePath(Utf8String(("/" + std::string(300, 'x') + "/b/c").c_str())));
  auto mine = GetGameFolderUtf8();
  ASSERT_TRUE(mine);
  // The two functions keep separate caches. They agree because both start from the path of the
  // running program.
  EXPECT_EQ(PathProvider().GetGameFolder(), mine);
}

TEST(BuildRevisionTest, DigitsOfTheMarker) {
  // The revision is the run of digits right after "rev", ending at the first other character, so
  // the digits of the date are not taken. A marker without "rev" gives an empty text, and
  // "rev77_x" shows that the stars around it are not needed.
  struct Case {
    const char* marker;
    const char* revision;
  } cases[] = {
      {"/*****orvn******rev1234_2026/12/14_05:00:00_orvynshare*****orvn*****/", "1234"},
      {"/*****orvn******rev42*****orvn*****/", "42"},
      {"/*****orvn**************************orvn*****/", ""},
      {"rev77_x", "77"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    EXPECT_EQ(RevisionFromMarker(c.marker), Utf8String(c.revision));
  }
  EXPECT_FALSE(GetBuildRevision().IsEmpty());
}

TEST(UpdaterSystemTest, PureMappings) {
  struct FsCase {
    const char* name;
    int32_t kind;
  } fsCases[] = {{"NTFS", 1},   {"FAT", 12},   {"FAT32", 12}, {"CDFS", 6}, {"UDF", 5},
                 {"EXFAT", 13}, {"exFAT", -1}, {"ext4", -1},  {"", -1}};
  for (const FsCase& c : fsCases)
    EXPECT_EQ(FileSystemKindForName(c.name), c.kind) << c.name;

  // The identifiers are decimal here: 1041 is 0x0411. 9225 and 13321 are reached by the range rule
  // for English, 9226 lies in that range but is not English, and 1034 is unlisted, so both of
  // these give 0.
  struct LangCase {
    uint16_t langId;
    int32_t language;
  } langCases[] = {{1041, 0}, {1033, 1}, {6153, 1}, {9225, 1}, {13321, 1}, {1034, 0},
                   {1031, 2}, {3084, 3}, {2052, 4}, {1028, 5}, {9226, 0}};
  for (const LangCase& c : langCases)
    EXPECT_EQ(GameLanguageForLangId(c.langId), c.language) << c.langId;

  EXPECT_EQ(RegionForSystemLcid(2052), 4);
  EXPECT_EQ(RegionForSystemLcid(4105), 2);
  EXPECT_EQ(RegionForSystemLcid(1041), 1);
  // 1031 is not listed in the function and gets its default, 3.
  EXPECT_EQ(RegionForSystemLcid(1031), 3);
  // Language numbers end at 5, so 6 has no locale name.
  EXPECT_EQ(CrtLocaleNameForLanguage(6), nullptr);
}

TEST(UpdaterSystemTest, UserNameAndTempFolderFromTheEnvironment) {
  // Values outside ASCII come back as UTF-8, whatever form the system keeps them in.
  for (const char* value : {"player one", "J\xC3\xB6rg \xE6\x9D\xB1"}) {
    SCOPED_TRACE(value);
    ScopedEnv user("USERNAME", value);
    ScopedEnv temp("TEMP", std::string("/tmp/") + value);
    Utf8String read;
    ASSERT_TRUE(GetUserNameFromEnvironment(read));
    EXPECT_EQ(read, Utf8String(value));
    // The text still holds the user name from the read before, so this also shows that a
    // successful read replaces the value and does not append to it.
    ASSERT_TRUE(GetTempFolderFromEnvironment(read));
    EXPECT_EQ(read, Utf8String((std::string("/tmp/") + value).c_str()));
  }
  // A failed read leaves the caller's text alone, so a default can be put there beforehand.
  Utf8String kept("kept");
  EXPECT_FALSE(ReadEnvironmentVariable("HALCYON_SURELY_UNSET_VARIABLE", kept));
  EXPECT_EQ(kept, Utf8String("kept"));
}

}  // namespace
}  // namespace orvyn::foundation
