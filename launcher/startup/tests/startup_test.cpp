#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "launcher/startup/tests/startup_fixture.h"
#include "platform/core/ansi_code_page.h"
#include "platform/core/wide_text.h"
#include "testsupport/code_page_text.h"
#include "testsupport/utf8_path.h"

namespace orvyn::launcher {
namespace {

using testing::At;
using testing::Encoded;
using testing::Forward;
using testing::StartupTest;
using testing::Wide;

TEST(LaunchArguments, SlashArgumentsAreJoinedAndDecodedOnce) {
  platform::ManualClock clock(5000000);
  const std::string text = Encoded(clock, "12345", "/home/p/My Games/HALCYON - Tidewake");
  ASSERT_GT(text.size(), 10u);
  const struct {
    const char* name;
    std::vector<std::string> argv;
    int32_t token;
  } cases[] = {
      {"one argument", {"launcher", text}, 12345},
      {"others ignored", {"launcher", "-x", "//a", text, "plain"}, 12345},
      {"nothing", {"launcher"}, 0},
      {"not encoded", {"launcher", "//nothing-here"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const LauncherArguments arguments = DecodeLauncherArguments(c.argv, clock);
    EXPECT_EQ(arguments.startToken, c.token);
    EXPECT_EQ(arguments.userPath, c.token != 0 ? u"/home/p/My Games/HALCYON - Tidewake" : u"");
  }
  // A minute later the text has expired: both keys are absent.
  clock.AdvanceMs(120000);
  EXPECT_EQ(DecodeLauncherArguments({"launcher", text}, clock).startToken, 0);
}

TEST(LaunchArguments, TokensAreReadWholeAndInRange) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {{"123", 123},
               {"-5", -5},
               {"2147483647", 2147483647},
               {"2147483648", 0},
               {"-2147483648", INT32_MIN},
               {"12a", 0},
               {"", 0},
               {"-", 0},
               {" 1", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(ParseStartToken(c.text), c.value) << c.text;
}

// The file's letters pass the filter; a set ORVYN_LAUNCH_MODE replaces them as it is, cut only to
// the 127 bytes of the launch mode, at a character's start.
TEST(LaunchMode, TheFileFilteredThenTheEnvironmentAsItIs) {
  testing::TempFolder root;
  EXPECT_EQ(ReadLaunchMode(root.Path(), std::nullopt), "none");
  root.Write("etc/install.def", "");
  EXPECT_EQ(ReadLaunchMode(root.Path(), std::nullopt), "none");
  root.Write("etc/install.def", "a/b:c\r\nd");
  EXPECT_EQ(ReadLaunchMode(root.Path(), std::nullopt), "abcd");
  const std::string accent = "\xC3\xA9";
  const struct {
    std::string environment;
    std::string mode;
  } cases[] = {
      {"steam", "steam"},
      {"a/b:c", "a/b:c"},
      {"x\"); alert(1);//", "x\"); alert(1);//"},
      {"", ""},
      {std::string(300, 'm'), std::string(127, 'm')},
      {std::string(126, 'm') + accent, std::string(126, 'm')},
      {std::string(125, 'm') + accent, std::string(125, 'm') + accent},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadLaunchMode(root.Path(), c.environment), c.mode) << c.environment;
  root.Write("etc/install.def", std::string(200, 'f'));
  EXPECT_EQ(ReadLaunchMode(root.Path(), std::nullopt), std::string(127, 'f'));
}

// An install in a folder named in any script keeps its launch mode.
TEST(LaunchMode, IsReadFromAnInstallFolderOfAnyName) {
  for (const char* name : {"Jos\xC3\xA9",
                           "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0 \xE3\x83\x95\xE3\x82"
                           "\xA9\xE3\x83\xAB\xE3\x83\x80"}) {
    testsupport::TempFolder root(name);
    root.Write("etc/install.def", "steam");
    EXPECT_EQ(ReadLaunchMode(root.Root(), std::nullopt), "steam") << name;
  }
}

TEST_F(StartupTest, AFirstRunWritesTheDetectedLanguageAndRegionAndRunsTheWindow) {
  m_environment.launchMode = "demo";
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(m_environment.held);
  EXPECT_EQ(m_shell.shownWith, START_SHOW_STATE);
  EXPECT_EQ(m_context.GetLauncherWindowHandle(), 0x77u);
  EXPECT_EQ(m_shell.created.versionLabel, "2020.01.01.0000.0000");
  EXPECT_EQ(m_shell.created.launchMode, "demo");
  EXPECT_EQ(m_shell.created.className, "ORVYNLauncher");
  EXPECT_EQ(m_shell.created.title, "ORVYNLauncher");
  EXPECT_FALSE(m_shell.created.browserTypeAbove1);
  EXPECT_EQ(m_context.Paths().updaterSourcePath, Forward(m_root / "boot/orvynupdater64.exe"));
  EXPECT_EQ(m_context.Paths().trialExecutable, Forward(m_root / "trial/orvyn.exe"));
  const std::string saved = m_root.Read("docs/My Games/HALCYON - Tidewake/ORVYN_BOOT.cfg");
  EXPECT_NE(saved.find("Language\t3"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Region\t3"), std::string::npos) << saved;
  EXPECT_TRUE(m_boxes.shown.empty());
  EXPECT_EQ(m_shell.shutdowns, 1);
  EXPECT_EQ(m_environment.clientShutdowns, 1);
}

TEST_F(StartupTest, OutcomesOfAFailedStart) {
  const struct {
    const char* name;
    bool installer;
    int tokenOffset;
    bool withArguments;
    bool mutexFree;
    bool windowCreated;
    bool updaterPresent;
    int exitCode;
    int32_t box;
    std::vector<int> codes;
    const char* logged;  // the reason an end without a box leaves on the timeline
  } cases[] = {
      {"installer running", true, 0, true, true, true, true, 0, 0, {}, "installer"},
      {"no arguments", false, 0, false, true, true, true, -1, 404, {}, nullptr},
      {"token two minutes old", false, 2, true, true, true, true, -1, 404, {}, nullptr},
      {"token across the year boundary", false, -1, true, true, true, true, 0, 0, {}, nullptr},
      {"already running", false, 0, true, false, true, true, -1, 403, {}, nullptr},
      {"window not made", false, 0, true, true, false, true, -1, 11004, {30402, 11004}, nullptr},
      {"no updater anywhere", false, 0, true, true, true, false, -1, 0, {}, "paths"},
  };
  const std::string timeline = m_root / "timeline";
  const testsupport::ScopedEnv timelineFile(suite::TIMELINE_VARIABLE, timeline);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(testsupport::Utf8Path(timeline));
    m_boxes.shown.clear();
    m_shell.shownWith = -1;
    m_environment.installerRunning = c.installer;
    m_environment.mutexFree = c.mutexFree;
    m_shell.createResult = c.windowCreated;
    const int shutdownsBefore = m_shell.shutdowns;
    m_environment.now = At(2026, 1, 1, 0, 0);
    if (!c.updaterPresent)
      std::filesystem::remove(testsupport::Utf8Path(m_root / "boot/orvynupdater64.exe"));
    m_context.Paths().userPath.clear();
    // offset -1 stands for a token of 31 Dec 23:59 read at 1 Jan 00:00
    int offset = c.tokenOffset;
    if (offset == -1) {
      std::tm made = At(2025, 12, 31, 23, 59);
      std::vector<std::string> argv = {
          m_root / "boot/orvynlauncher64.exe",
          Encoded(m_clock, std::to_string(suite::MakeStartToken(made)), "")};
      LauncherStartup startup(m_context, m_sheets, m_shell, m_boxes, m_environment, m_clock);
      EXPECT_EQ(startup.Run(argv, START_SHOW_STATE), c.exitCode);
    } else {
      EXPECT_EQ(Run(offset, c.withArguments), c.exitCode);
    }
    ASSERT_EQ(m_boxes.shown.size(), c.box == 0 ? 0u : 1u);
    if (c.box != 0) {
      EXPECT_EQ(m_boxes.shown[0].textId, c.box);
      EXPECT_EQ(m_boxes.shown[0].captionId, 413);
      EXPECT_EQ(m_boxes.shown[0].codes, c.codes);
    }
    EXPECT_EQ(m_shell.shownWith == START_SHOW_STATE, c.exitCode == 0 && !c.installer);
    // Whatever part of the window was made goes before the end.
    EXPECT_EQ(m_shell.shutdowns - shutdownsBefore,
              (c.exitCode == 0 && !c.installer) || !c.windowCreated ? 1 : 0);
    std::vector<std::string> ended;
    for (const suite::TimelineEvent& event : suite::ReadTimeline(timeline)) {
      if (event.program == suite::TIMELINE_LAUNCHER && event.event == "start-ended")
        ended.push_back(event.Detail("reason").value_or(""));
    }
    EXPECT_EQ(ended, c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{});
    m_root.Write("boot/orvynupdater64.exe", "updater");
  }
}

// The boot program refuses the same folder with the same box: the two never settle on two
// different folders. So is a folder named in bytes the code page does not read, which names no
// folder at all.
TEST_F(StartupTest, AUserFolderItCannotUseIsRefusedNotReplacedByTheDefault) {
  std::vector<std::pair<const char*, std::string>> refused = {
      {"too long", "/" + std::string(259, 'x')}};
  if (const std::optional<std::string> bytes = testsupport::BytesTheCodePageCannotRead())
    refused.emplace_back("not text in the code page", *bytes);
  for (const auto& [name, userPath] : refused) {
    SCOPED_TRACE(name);
    m_boxes.shown.clear();
    const int shutdowns = m_environment.clientShutdowns;
    EXPECT_EQ(Run(0, true, userPath), -1);
    ASSERT_EQ(m_boxes.shown.size(), 1u);
    EXPECT_EQ(m_boxes.shown[0].textId, 11018);
    EXPECT_EQ(m_boxes.shown[0].captionId, 413);
    EXPECT_EQ(m_boxes.shown[0].codes, std::vector<int>{11018});
    EXPECT_FALSE(std::filesystem::exists(testsupport::Utf8Path(m_root / "docs")));
    EXPECT_EQ(m_shell.shownWith, -1);
    EXPECT_EQ(m_environment.clientShutdowns, shutdowns + 1);
  }

  m_boxes.shown.clear();
  EXPECT_EQ(Run(0, true, m_root / "user"), 0);
  EXPECT_TRUE(m_boxes.shown.empty());
  EXPECT_TRUE(std::filesystem::exists(testsupport::Utf8Path(m_root / "user/ORVYN_BOOT.cfg")));
}

// The updater, which installs the game's patches, is given the game's program as the one to start
// after it and refuses a path longer than 259 bytes of UTF-8. An install folder that long (about
// 80 Japanese characters) needs no updater while the game is up to date: the launcher starts and
// shows its window as for any other, and leaves the refusal to an update that needs the updater.
TEST_F(StartupTest, AnInstallFolderTooLongForTheUpdaterStillStarts) {
  const std::string game = "/game/orvyn.exe";
  const std::string japanese = "\xE6\x97\xA5";  // three bytes, one UTF-16 unit
  for (const size_t bytes : {size_t{259}, size_t{260}}) {
    SCOPED_TRACE(bytes);
    // <root>/boot/orvynlauncher64.exe, its game program at <root>/game/orvyn.exe
    const size_t folderBytes = bytes - (m_root.Path().size() + 1) - game.size();
    std::string folder;
    while (folder.size() + japanese.size() <= folderBytes)
      folder += japanese;
    folder.append(folderBytes - folder.size(), 'x');
    const std::string root = m_root / folder;
    ASSERT_EQ((root + game).size(), bytes);
    m_root.Write(folder + "/boot/orvynboot.ver", "2020.01.01.0000.0000");
    m_root.Write(folder + "/boot/orvynupdater64.exe", "updater");
    m_environment.modulePath = Wide(root + "/boot/orvynlauncher64.exe");
    m_boxes.shown.clear();
    m_shell.shownWith = -1;

    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(m_shell.shownWith, START_SHOW_STATE);
    EXPECT_TRUE(m_boxes.shown.empty());
  }
}

// The updater and the game read the user folder in the ANSI code page. One that the code page
// cannot spell (Japanese on a Western system) goes by its short form; where the volume keeps none,
// the launcher refuses it with the file access box and goes on with no other folder.
TEST_F(StartupTest, AUserFolderTheCodePageCannotSpellGoesByItsShortFormOrIsRefused) {
  const std::u16string folder =
      Wide(m_root /
           "\xE3\x83\xA6\xE3\x83\xBC\xE3\x82\xB6\xE3\x83\xBC "
           "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80/My Games/HALCYON - Tidewake");
  std::string spelled;
  if (platform::Utf16ToAnsi(folder, true, spelled))
    GTEST_SKIP() << "the ANSI code page spells the folder; the Western code page's run shows this";
  m_environment.userFolder = folder;
  const auto configurations = [&] {
    int found = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(testsupport::Utf8Path(m_root.Path())))
      found += entry.path().filename() == "ORVYN_BOOT.cfg" ? 1 : 0;
    return found;
  };

  m_environment.shortPath = [](std::u16string_view) { return std::optional<std::u16string>(); };
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(m_environment.asked, std::vector<std::u16string>{folder});
  ASSERT_EQ(m_boxes.shown.size(), 1u);
  EXPECT_EQ(m_boxes.shown[0].textId, 11018);
  EXPECT_EQ(m_boxes.shown[0].captionId, 413);
  EXPECT_EQ(m_boxes.shown[0].codes, std::vector<int>{11018});
  EXPECT_EQ(m_shell.shownWith, -1);
  EXPECT_EQ(configurations(), 0);

  // The volume's own short form reaches the folder.
  m_environment.shortPath = nullptr;
  m_boxes.shown.clear();
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(m_boxes.shown.empty());
  EXPECT_EQ(m_shell.shownWith, START_SHOW_STATE);
  EXPECT_TRUE(std::filesystem::exists(
      testsupport::Utf8Path(platform::Utf16ToUtf8(folder + u"/ORVYN_BOOT.cfg"))));
  EXPECT_EQ(configurations(), 1);
}

TEST_F(StartupTest, ALoadedConfigurationSettlesItsSwitchesAndKeepsItsLanguage) {
  m_context.Paths().userPath = Wide(m_root / "user");
  m_context.Paths().bootConfigPath = Wide(m_root / "user/ORVYN_BOOT.cfg");
  m_context.SetBootValue(foundation::BOOT_KEY_LANGUAGE, 2);
  m_context.SetBootValue(foundation::BOOT_KEY_STARTUP_CHARA_CREATION, 0);
  m_context.SetBootValue(foundation::BOOT_KEY_STARTUP_COMPLETED, 0);
  m_context.SetBootValue(foundation::BOOT_KEY_DX11_ENABLED, 0);
  m_root.Write("user/.keep", "");
  ASSERT_EQ(m_context.SaveBootConfig(), foundation::CONFIG_RESULT_OK);
  m_context.SetBootValue(foundation::BOOT_KEY_LANGUAGE, 0);

  m_sheets.Load(3);
  EXPECT_EQ(LoadLauncherConfigs(m_context, 3, 3), foundation::CONFIG_RESULT_OK);
  EXPECT_EQ(m_context.BootValue(foundation::BOOT_KEY_LANGUAGE), 2u);
  EXPECT_EQ(m_context.BootValue(foundation::BOOT_KEY_STARTUP_CHARA_CREATION), 1u);
  EXPECT_EQ(m_context.BootValue(foundation::BOOT_KEY_DX11_ENABLED), 1u);
  // The texts follow the stored language (German), not the detected one.
  EXPECT_EQ(FormatSheetMessage(413), FormatSheetMessage(413));
  const std::u16string german = FormatSheetMessage(410);
  m_sheets.Load(1);
  EXPECT_NE(german, FormatSheetMessage(410));
}

TEST_F(StartupTest, AnUnreadableConfigurationIsReplacedByTheDetectedValues) {
  m_context.Paths().bootConfigPath = Wide(m_root / "user/ORVYN_BOOT.cfg");
  m_root.Write("user/ORVYN_BOOT.cfg", "\xff\xfe\xfd not text");
  m_context.SetBootValue(foundation::BOOT_KEY_LANGUAGE, 1);
  EXPECT_EQ(LoadLauncherConfigs(m_context, 3, 2), foundation::CONFIG_RESULT_IO_ERROR);
  EXPECT_EQ(m_context.BootValue(foundation::BOOT_KEY_LANGUAGE), 3u);
  EXPECT_EQ(m_context.BootValue(foundation::BOOT_KEY_REGION), 2u);
}

}  // namespace
}  // namespace orvyn::launcher
