#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "boot/core/boot_codes.h"
#include "boot/core/boot_command_line.h"
#include "boot/core/boot_patch_settings.h"
#include "boot/core/boot_setup.h"
#include "boot/core/download_progress.h"
#include "boot/core/wide_text.h"
#include "foundation/args/encoded_arguments.h"
#include "foundation/errors/error_code_stack.h"
#include "patch/client/version_files.h"
#include "platform/core/ansi_code_page.h"
#include "platform/core/environment.h"
#include "platform/core/wide_text.h"
#include "platform/fs/short_path.h"
#include "platform/process/command_line.h"
#include "testsupport/code_page_text.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"
#include "testsupport/utf8_path.h"

namespace orvyn::boot {
namespace {

namespace fs = std::filesystem;
using testsupport::Utf8Path;

TEST(BootCommandLine, OptionsSetTheUserPathAndTheInheritedSettings) {
  struct Case {
    std::vector<std::string> arguments;
    std::u16string userPath;
    std::optional<std::string> steam;
    std::optional<std::string> mode;
  };
  const Case cases[] = {
      {{"boot"}, u"", std::nullopt, std::nullopt},
      {{"boot", "-issteam"}, u"", "1", std::nullopt},
      {{"boot", "-issteamweekend"}, u"", "1", "weekend"},
      {{"boot", "-mode="}, u"", std::nullopt, ""},
      {{"boot", "-mode=trial", "-issteam"}, u"", "1", "trial"},
      {{"boot", "-issteam", "-userpath=/home/p/My Games/HALCYON - Tidewake"},
       u"/home/p/My Games/HALCYON - Tidewake",
       "1",
       std::nullopt},
      // A trailing separator would escape the quote the updater puts after it.
      {{"boot", "-userpath=/home/p/user/"}, u"/home/p/user", std::nullopt, std::nullopt},
      {{"boot", "-userpath=C:\\Users\\p\\"}, u"C:\\Users\\p", std::nullopt, std::nullopt},
      {{"boot", "-userpath=/a", "-userpath=/b"}, u"/b", std::nullopt, std::nullopt},
      // The program name itself is never an option.
      {{"-issteam"}, u"", std::nullopt, std::nullopt},
      {{"boot", "-ISSTEAM", "//x", "mode=1"}, u"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const BootCommandLine parsed = ParseBootCommandLine(c.arguments);
    EXPECT_EQ(parsed.userPath, c.userPath) << c.arguments.back();
    EXPECT_EQ(parsed.steamFlag, c.steam) << c.arguments.back();
    EXPECT_EQ(parsed.launchMode, c.mode) << c.arguments.back();
    EXPECT_EQ(parsed.argumentCount, c.arguments.size());
    EXPECT_FALSE(parsed.userPathRefused) << c.arguments.back();
  }
}

// A folder too long for the programs' paths is refused, never traded for the default folder
// (which the launcher would not share); a later option that fits takes its place.
TEST(BootCommandLine, AUserPathTooLongIsRefused) {
  const std::string tooLong = "-userpath=/" + std::string(259, 'x');
  EXPECT_TRUE(ParseBootCommandLine({"boot", tooLong}).userPathRefused);
  EXPECT_EQ(ParseBootCommandLine({"boot", tooLong}).userPath, u"");
  const BootCommandLine later = ParseBootCommandLine({"boot", tooLong, "-userpath=/u"});
  EXPECT_FALSE(later.userPathRefused);
  EXPECT_EQ(later.userPath, u"/u");
  EXPECT_FALSE(
      ParseBootCommandLine({"boot", "-userpath=/" + std::string(258, 'x')}).userPathRefused);
}

// A shortcut's folder is read from the system's wide command line. One whose name holds a lone
// surrogate half names no folder and is refused as any other text that does not decode, never read
// with a replacement character as a look-alike beside it; a pair is a character like any other.
TEST(BootCommandLine, AUserPathFromTheWideLineHoldingAnUnpairedSurrogateIsRefused) {
  struct Case {
    std::u16string folder;
    bool refused;
  };
  const Case cases[] = {
      {std::u16string(u"/u/a") + char16_t(0xD800), true},
      {std::u16string(u"/u/") + char16_t(0xDC00) + u"a", true},
      {std::u16string(u"/u/") + char16_t(0xDC00) + char16_t(0xD800), true},
      {u"/u/a\U0001F600", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Utf16ToUtf8(c.folder));
    const std::u16string line = u"boot \"-userpath=" + c.folder + u"\"";
    const BootCommandLine parsed =
        ParseBootCommandLine(platform::SplitCommandLine(platform::Utf16View(line)));
    EXPECT_EQ(parsed.userPathRefused, c.refused);
    EXPECT_EQ(parsed.userPath, c.refused ? u"" : c.folder);
  }
}

TEST(BootCommandLine, EncodedEntriesCountAsOptionsWhileFresh) {
  platform::ManualClock clock(5000);
  foundation::EncodedArguments encoder(clock);
  encoder.SetRaw("-userpath", "/enc/user");
  encoder.SetRaw("-mode", "sample");
  const std::string text = encoder.Encode();
  const std::vector<std::string> arguments = {"boot", "-issteam", text};
  const BootCommandLine fresh = ParseBootCommandLine(arguments, clock);
  EXPECT_EQ(fresh.userPath, u"/enc/user");
  EXPECT_EQ(fresh.launchMode, "sample");

  clock.AdvanceMs(10 * 60 * 1000);
  const BootCommandLine stale = ParseBootCommandLine(arguments, clock);
  EXPECT_EQ(stale.userPath, u"");
  EXPECT_FALSE(stale.launchMode.has_value());
}

// The command line is the program's own text (UTF-8), whatever the code page: a shortcut's folder
// in any script arrives whole. The encoded string's entries come from writers that give folders in
// the code page. Bytes that read as no text name no folder and are refused.
TEST(BootCommandLine, AUserPathIsReadInTheTextItCameIn) {
  const char* const names[] = {
      "Jos\xC3\xA9",
      "\xE3\x83\x97\xE3\x83\xAC\xE3\x82\xA4\xE3\x83\xA4\xE3\x83\xBC "
      "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80",
  };
  platform::ManualClock clock(5000);
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::string folder = std::string("/u/") + name;
    const BootCommandLine given = ParseBootCommandLine({"boot", "-userpath=" + folder});
    EXPECT_EQ(given.userPath, platform::Utf8ToUtf16(folder));
    EXPECT_FALSE(given.userPathRefused);

    std::string ansi;
    if (!platform::Utf16ToAnsi(platform::Utf8ToUtf16(folder), true, ansi))
      continue;  // no writer gives it in this code page
    foundation::EncodedArguments encoder(clock);
    encoder.SetText("-userpath", ansi);
    const BootCommandLine encoded = ParseBootCommandLine({"boot", encoder.Encode()}, clock);
    EXPECT_EQ(encoded.userPath, platform::Utf8ToUtf16(folder));
  }

  EXPECT_TRUE(ParseBootCommandLine({"boot", "-userpath=/u/\xFF"}).userPathRefused);
  if (const std::optional<std::string> bytes = testsupport::BytesTheCodePageCannotRead()) {
    foundation::EncodedArguments encoder(clock);
    encoder.SetText("-userpath", *bytes);
    EXPECT_TRUE(ParseBootCommandLine({"boot", encoder.Encode()}, clock).userPathRefused);
  }
}

TEST(BootCommandLine, TheEnvironmentCarriesTheFlagsToStartedPrograms) {
  const testsupport::ScopedEnv steam(STEAM_VARIABLE, nullptr);
  const testsupport::ScopedEnv launchMode(LAUNCH_MODE_VARIABLE, nullptr);
  ApplyBootEnvironment(ParseBootCommandLine({"boot", "-issteamtrial"}));
  EXPECT_EQ(platform::GetEnvironmentValue(STEAM_VARIABLE), "1");
  EXPECT_EQ(platform::GetEnvironmentValue(LAUNCH_MODE_VARIABLE), "trial");
}

TEST(BootPatchSettings, TwoArgumentsAtMostTakeOwnSettingsEightRawOnesAnythingElseNone) {
  BootPatchInputs inputs;
  inputs.bootVersion = "2019.01.01.0000.0000";
  inputs.userPath = u"/user";
  inputs.bootProgramPath = u"/install/boot/orvynboot.exe";
  inputs.host = "bootver.example";
  inputs.port = 443;
  struct Case {
    size_t count;
    bool own;
    bool raw;
  } const cases[] = {{1, true, false},  {2, true, false}, {3, true, false},  {4, false, false},
                     {8, false, false}, {9, false, true}, {10, false, false}};
  for (const Case& c : cases) {
    inputs.arguments.clear();
    for (size_t i = 0; i < c.count; ++i)
      inputs.arguments.push_back("arg" + std::to_string(i));
    const auto settings = BuildBootPatchSettings(inputs);
    EXPECT_EQ(settings.has_value(), c.own || c.raw) << c.count;
    if (!settings)
      continue;
    if (c.raw) {
      EXPECT_EQ((*settings)[2], "arg2");
      EXPECT_EQ((*settings)[8], "arg8");
    } else {
      EXPECT_EQ((*settings)[1], "boot");
      EXPECT_EQ((*settings)[3], "443");
      EXPECT_EQ((*settings)[6], "/user/downloads");
      EXPECT_EQ((*settings)[7], "/install/boot");
    }
  }
  inputs.arguments = {"boot"};
  inputs.repositoryOverride = "other_repo";
  EXPECT_EQ((*BuildBootPatchSettings(inputs))[4], "other_repo");
  inputs.bootVersion = std::string(64, '9');
  EXPECT_FALSE(BuildBootPatchSettings(inputs).has_value());
  inputs.bootVersion = "1";
  inputs.userPath = u"/" + std::u16string(250, u'u');
  EXPECT_FALSE(BuildBootPatchSettings(inputs).has_value());
  // The program's own path reaches the check only as its folder: one too long for the updater to
  // start the program again by is no obstacle to the check (the boot thread refuses it where a
  // patch needs the updater).
  inputs.userPath = u"/user";
  inputs.bootProgramPath = u"/" + std::u16string(245, u'b') + u"/orvynboot.exe";
  const std::optional<BootPatchSettings> deep = BuildBootPatchSettings(inputs);
  ASSERT_TRUE(deep.has_value());
  EXPECT_EQ((*deep)[7], "/" + std::string(245, 'b'));
}

TEST(DownloadSpeedWindow, KeepsAtMostFortySamplesOfTheLastTwoSeconds) {
  DownloadSpeedWindow window;
  window.AddSample(1000, 0);
  EXPECT_EQ(window.Speed(), 0.0f);
  // 1 MiB every 10 ms for a second: 100 MiB/s over the 40 newest samples.
  for (uint32_t i = 1; i <= 100; ++i)
    window.AddSample(1000 + i * 10, i * 1048576ull);
  EXPECT_EQ(window.SampleCount(), 40u);
  EXPECT_FLOAT_EQ(window.Speed(), 100.0f);
  // A sample 3 s later drops every older one; alone, it leaves the speed as it was.
  window.AddSample(5000, 200 * 1048576ull);
  EXPECT_EQ(window.SampleCount(), 1u);
  EXPECT_FLOAT_EQ(window.Speed(), 100.0f);
  // No time passed, or fewer bytes than before (a restart): the speed stays.
  const float before = window.Speed();
  window.AddSample(5000, 300 * 1048576ull);
  window.AddSample(5001, 0);
  EXPECT_EQ(window.Speed(), before);
}

TEST(DownloadDisplay, SizesInHundredthsMinutesAndThePosition) {
  struct Case {
    uint64_t done;
    uint64_t total;
    float speed;
    DownloadDisplay expected;
  } const cases[] = {
      {0, 10485760, 0, {0, 1000, 0, 0, 0}},
      {5242880, 10485760, 1.0f, {500, 1000, 100, 1, 50}},
      // 120 MiB left at 1 MiB/s: 2 whole minutes, plus one.
      {0, 125829120, 1.0f, {0, 12000, 100, 3, 0}},
      {10485760, 10485760, 2.5f, {1000, 1000, 250, 1, 100}},
      // Servers' numbers: more done than announced, and a total near the top of 64 bits.
      {20, 10, 1.0f, {0, 0, 100, 1, 100}},
      {~0ull, ~0ull, 1.0f, {INT32_MAX, INT32_MAX, 100, 1, 100}},
      {~0ull - 1, ~0ull, 1.0f, {INT32_MAX, INT32_MAX, 100, 1, 99}},
      {~0ull / 2, ~0ull, 1.0f, {INT32_MAX, INT32_MAX, 100, INT32_MAX, 49}},
      {~0ull / 100 * 37 + 5, ~0ull, 1.0f, {INT32_MAX, INT32_MAX, 100, INT32_MAX, 36}},
      {~0ull / 100 * 37 + 100, ~0ull, 1.0f, {INT32_MAX, INT32_MAX, 100, INT32_MAX, 37}},
  };
  for (const Case& c : cases) {
    const DownloadDisplay d = ComputeDownloadDisplay(c.done, c.total, c.speed);
    EXPECT_EQ(d.doneHundredths, c.expected.doneHundredths) << c.done;
    EXPECT_EQ(d.totalHundredths, c.expected.totalHundredths) << c.done;
    EXPECT_EQ(d.speedHundredths, c.expected.speedHundredths) << c.done;
    EXPECT_EQ(d.minutesLeft, c.expected.minutesLeft) << c.done;
    EXPECT_EQ(d.barPosition, c.expected.barPosition) << c.done;
  }
}

// A program folder laid out as an install, a user folder, and a path provider over them.
class BootFolders : public ::testing::Test, public foundation::PathProviderBase {
 protected:
  BootFolders() {
    Write(m_root + "/install/boot/orvynboot.ver", "2019.01.01.0000.0000");
    Write(m_root + "/install/boot/orvynupdater.exe", "u");
    Write(m_root + "/install/boot/orvynlauncher.exe", "l");
    m_paths.userPath = Wide(m_root + "/user");
  }
  ~BootFolders() override { patch::VersionFiles::Destroy(); }
  static void Write(const std::string& path, const std::string& text) {
    testsupport::WriteText(path, text);
  }
  std::string User() const { return m_root + "/user"; }

  int32_t GetUserFolder(std::u16string& output) override {
    output = Wide(m_root + "/Documents/My Games/HALCYON - Tidewake");
    return 0;
  }
  int32_t GetUserFolderByKind(std::u16string& output, int32_t) override {
    output = Wide(m_root + "/Documents/My Games");
    return 0;
  }
  int32_t GetModulePath(std::u16string& output) override {
    output = Wide(m_root + "/install/boot/orvynboot.exe");
    return 0;
  }
  int32_t GetTitleFolderName(std::u16string&, int32_t) override { return -1; }
  int32_t GetPathKind(const std::u16string& path) override {
    const fs::path p(path);
    return fs::is_directory(p) ? 2 : fs::is_regular_file(p) ? 1 : 0;
  }
  std::optional<std::u16string> GetShortPath(std::u16string_view path) override {
    m_shortPathsAsked.emplace_back(path);
    return m_shortPath ? m_shortPath(path) : platform::fs::ShortPathName(path);
  }

  bool Load(int32_t& language) {
    return LoadBootConfigs(m_configs, m_paths, *this, m_clock, Recorder(), {2, 3}, language,
                           m_remove);
  }
  StartupErrorBox Recorder() {
    return [this](int32_t code) { m_boxes.push_back(code); };
  }

  testsupport::TempFolder m_folder{"orvyn-boot"};
  // Spelled with forward slashes, as the boot program spells the paths it makes.
  std::string m_root = testsupport::GenericUtf8Text(Utf8Path(m_folder.Root()));
  BootPaths m_paths;
  BootConfigs m_configs;
  platform::ManualClock m_clock;
  std::vector<int32_t> m_boxes;
  FileRemover m_remove = RemoveFile;
  // Answers for the short forms in place of the volume's; the paths asked for.
  std::function<std::optional<std::u16string>(std::u16string_view)> m_shortPath;
  std::vector<std::u16string> m_shortPathsAsked;
};

// A home without Documents (a fresh account, a minimal desktop) still gets its user folder and
// its boot configuration.
TEST_F(BootFolders, PathsAreFoundAndEveryMissingLevelOfTheUserFolderIsMade) {
  m_paths.userPath.clear();
  int32_t language = -1;
  ASSERT_TRUE(Load(language));
  EXPECT_EQ(m_paths.userPath, Wide(m_root + "/Documents/My Games/HALCYON - Tidewake"));
  EXPECT_TRUE(fs::is_regular_file(
      Utf8Path(m_root + "/Documents/My Games/HALCYON - Tidewake/ORVYN_BOOT.cfg")));
  m_paths.userPath = Wide(m_root + "/a/b");
  ASSERT_TRUE(SetUpBootPaths(m_paths, *this, m_clock, Recorder()));
  EXPECT_TRUE(fs::is_directory(Utf8Path(m_root + "/a/b")));
  EXPECT_EQ(m_paths.updaterPath, Wide(m_root + "/install/boot/orvynupdater.exe"));
  EXPECT_EQ(m_paths.launcherPath, Wide(m_root + "/install/boot/orvynlauncher.exe"));
  EXPECT_EQ(m_paths.bootConfigPath, Wide(m_root + "/a/b/ORVYN_BOOT.cfg"));
  EXPECT_STREQ(patch::VersionFiles::Instance().GetBootVersion(), "2019.01.01.0000.0000");
  EXPECT_TRUE(m_boxes.empty());
  m_paths.userPath = Wide(m_root + "/x/y/z");
  ASSERT_TRUE(SetUpBootPaths(m_paths, *this, m_clock, Recorder()));
  EXPECT_TRUE(fs::is_directory(Utf8Path(m_root + "/x/y/z")));
}

TEST_F(BootFolders, ARefusedUserPathEndsTheStartWithItsBoxAndTouchesNoOtherFolder) {
  m_paths.userPath.clear();
  m_paths.userPathRefused = true;
  int32_t language = -1;
  EXPECT_FALSE(Load(language));
  EXPECT_EQ(m_boxes, std::vector<int32_t>{ERROR_VERSION_CHECK_FILE_ACCESS});
  EXPECT_FALSE(fs::exists(Utf8Path(m_root + "/Documents")));
}

// The updater and the launcher read the user folder in the ANSI code page. One that the code page
// cannot spell (Japanese on a Western system) goes by its short form; where the volume keeps none,
// the start ends with the file access box and no folder gets a configuration.
TEST_F(BootFolders, AUserFolderTheCodePageCannotSpellGoesByItsShortFormOrIsRefused) {
  m_paths.userPath = platform::Utf8ToUtf16(m_root +
                                           "/\xE3\x83\xA6\xE3\x83\xBC\xE3\x82\xB6\xE3\x83\xBC "
                                           "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80");
  const std::u16string folder = m_paths.userPath;
  std::string spelled;
  if (platform::Utf16ToAnsi(folder, true, spelled))
    GTEST_SKIP() << "the ANSI code page spells the folder; the Western code page's run shows this";
  const auto configurations = [&] {
    int found = 0;
    for (const auto& entry : fs::recursive_directory_iterator(testsupport::Utf8Path(m_root)))
      found += entry.path().filename() == "ORVYN_BOOT.cfg" ? 1 : 0;
    return found;
  };

  m_shortPath = [](std::u16string_view) { return std::optional<std::u16string>(); };
  int32_t language = -1;
  EXPECT_FALSE(Load(language));
  EXPECT_EQ(m_boxes, std::vector<int32_t>{ERROR_VERSION_CHECK_FILE_ACCESS});
  EXPECT_EQ(m_shortPathsAsked, std::vector<std::u16string>{folder});
  EXPECT_EQ(configurations(), 0);

  // The volume's own short form reaches the folder.
  m_shortPath = nullptr;
  m_boxes.clear();
  EXPECT_TRUE(Load(language));
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_TRUE(fs::exists(testsupport::Utf8Path(platform::Utf16ToUtf8(folder) + "/ORVYN_BOOT.cfg")));
  EXPECT_EQ(configurations(), 1);
}

TEST_F(BootFolders, AnUnreadableVersionIsReadTwelveTimesAndAMissingLauncherAsksForAReinstall) {
  fs::remove(Utf8Path(m_root + "/install/boot/orvynboot.ver"));
  const uint32_t start = m_clock.TickCount();
  int32_t language = -1;
  EXPECT_FALSE(Load(language));
  EXPECT_EQ(m_clock.TickCount() - start, 11000u);
  EXPECT_EQ(m_boxes, (std::vector<int32_t>{ERROR_VERSION_CHECK_FILE_ACCESS,
                                           ERROR_VERSION_CHECK_FILE_ACCESS}));

  m_boxes.clear();
  Write(m_root + "/install/boot/orvynboot.ver", "2019.01.01.0000.0000");
  fs::remove(Utf8Path(m_root + "/install/boot/orvynlauncher.exe"));
  EXPECT_FALSE(Load(language));
  EXPECT_EQ(m_boxes, (std::vector<int32_t>{ERROR_REINSTALL, ERROR_VERSION_CHECK_FILE_ACCESS}));
}

TEST_F(BootFolders, TheConfigurationDecidesTheLanguage) {
  struct Case {
    const char* name;
    std::optional<std::string> file;  // none: no file
    int32_t language;                 // the detected one is 2, region 3
    bool rewritten;
  } const cases[] = {
      {"first run", std::nullopt, 2, true},
      {"version 1", "<Version>\nVersion\t1\nLanguage\t0\nRegion\t1\n", 2, true},
      {"own language", "<Version>\nVersion\t2\nLanguage\t0\nRegion\t1\n", 0, false},
      {"not text", std::string("\xff\xfe\x00\x01", 4), 2, false},
  };
  for (const Case& c : cases) {
    fs::remove_all(Utf8Path(User()));
    fs::create_directories(Utf8Path(User()));
    const std::string path = User() + "/ORVYN_BOOT.cfg";
    if (c.file)
      Write(path, *c.file);
    BootConfigs fresh;
    int32_t language = -1;
    ASSERT_TRUE(LoadBootConfigs(fresh, m_paths, *this, m_clock, Recorder(), {2, 3}, language))
        << c.name;
    EXPECT_EQ(language, c.language) << c.name;
    if (!c.rewritten)
      continue;
    const std::string saved = testsupport::ReadText(path);
    EXPECT_NE(saved.find("Version\t2"), std::string::npos) << c.name << saved;
    EXPECT_NE(saved.find("Language\t2"), std::string::npos) << c.name << saved;
    EXPECT_NE(saved.find("Region\t3"), std::string::npos) << c.name << saved;
  }
}

// A first run finds no configuration and makes one: a box later in the run lists the codes of its
// own failure, not those of the file that was not there.
TEST_F(BootFolders, AFirstRunLeavesNoCodesForALaterBox) {
  foundation::ErrorCodeStack::Clear();
  int32_t language = -1;
  ASSERT_TRUE(Load(language));
  ASSERT_TRUE(fs::is_regular_file(Utf8Path(User() + "/ORVYN_BOOT.cfg")));
  foundation::ErrorCodeList left;
  foundation::ErrorCodeStack::CopyToList(left);
  EXPECT_TRUE(left.empty()) << ::testing::PrintToString(left);
}

TEST_F(BootFolders, TheInstallersLanguageFileIsTakenOnceAndOnlyWhenItCanBeDeleted) {
  struct Case {
    const char* content;
    bool deletable;
    bool stored;
    int32_t language;
  } const cases[] = {
      {"2", true, true, 2}, {"3\n", true, true, 3}, {"7", true, false, 1},
      {"", true, false, 1}, {"2", false, false, 1},
  };
  fs::create_directories(Utf8Path(User()));
  m_paths.bootConfigPath = Wide(User() + "/ORVYN_BOOT.cfg");
  for (const Case& c : cases) {
    Write(User() + "/lang.bin", c.content);
    int32_t language = 1;
    const FileRemover remover = c.deletable ? FileRemover(RemoveFile)
                                            : FileRemover([](const std::string&) { return false; });
    EXPECT_EQ(ApplyLanguageHandoff(m_configs.Boot(), m_paths, language, remover), c.stored)
        << c.content;
    EXPECT_EQ(language, c.language) << c.content;
    EXPECT_EQ(fs::exists(Utf8Path(User() + "/lang.bin")), !c.deletable) << c.content;
    if (c.stored) {
      EXPECT_EQ(m_configs.Boot().GetEntry(foundation::BOOT_KEY_LANGUAGE).GetUint(),
                static_cast<uint32_t>(c.language));
    }
  }
  fs::remove(Utf8Path(User() + "/lang.bin"));
  int32_t language = 1;
  EXPECT_FALSE(ApplyLanguageHandoff(m_configs.Boot(), m_paths, language));
}

}  // namespace
}  // namespace orvyn::boot
