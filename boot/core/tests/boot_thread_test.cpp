/*
 * Runs the boot state machine against fakes of the patch client, the boot window and the system,
 * then checks what the fakes recorded: boxes, labels, copied files and started programs. A test
 * arranges the fakes and a config, calls RunThread, which goes through the whole run on the
 * calling thread, and reads the fakes afterwards. The manual clock is shared by the thread and the
 * fake system, so the waits cost no real time and elapsed ticks can be checked closely. Fakes keep
 * their records from one run to the next within a test, so loops replace those whose counts they
 * check. One test starts a real thread, to show that an open question holds the run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "boot/core/boot_codes.h"
#include "boot/core/boot_command_line.h"
#include "boot/core/boot_thread.h"
#include "boot/core/tests/boot_fakes.h"
#include "boot/core/wide_text.h"
#include "foundation/args/encoded_arguments.h"
#include "platform/process/process.h"
#include "suite/starttoken/start_token.h"
#include "testsupport/scoped_env.h"

namespace orvyn::boot {
namespace {

using testing::DownloadStep;
using testing::FakeBootHost;
using testing::FakeBootPatchClient;
using testing::FakeBootSystem;

constexpr uint64_t MiB = 1048576;
// Free space has to exceed the need plus this margin; exactly the need plus 4 MiB is still
// refused.
constexpr uint64_t MARGIN = 4 * MiB;

// Download size and installed size are the same here, so one number drives both the check of the
// user volume and that of the program's volume.
patch::PatchListEntry Entry(const char* name, uint64_t size) {
  patch::PatchListEntry entry;
  entry.url = (std::string("https://127.0.0.1/boot/win32/zavidazo_vuzozov_boot/") + name + ".patch")
                  .c_str();
  entry.versionName = name;
  entry.patchSize = size;
  entry.spaceBytes = size;
  return entry;
}

class BootThreadRun : public ::testing::Test {
 protected:
  // The fake system is tied to the fixture's clock here. Assigning a fresh FakeBootSystem drops
  // this pointer, so a test that still needs the link sets it again.
  BootThreadRun() { m_system.clock = &m_clock; }

  // Returns a new config on each call, so a test can change its copy freely. The user path, the
  // program path and the boot version stand both in patchInputs and in the config itself; a test
  // that changes one has to change the other as well.
  BootThreadConfig Config() const {
    BootThreadConfig config;
    config.patchInputs.arguments = {"/install/boot/orvynboot.exe"};
    config.patchInputs.bootVersion = "2019.01.01.0000.0000";
    config.patchInputs.userPath = u"/user";
    config.patchInputs.bootProgramPath = u"/install/boot/orvynboot.exe";
    config.patchInputs.host = "127.0.0.1";
    config.patchInputs.port = 8443;
    config.userPath = u"/user";
    config.bootProgramPath = u"/install/boot/orvynboot.exe";
    config.updaterPath = u"/install/boot/orvynupdater.exe";
    config.launcherPath = u"/install/boot/orvynlauncher.exe";
    config.bootVersion = "2019.01.01.0000.0000";
    config.bootWindow = 0x1234;
    return config;
  }

  // Runs the whole state machine on this thread; the manual clock moves with every wait.
  int32_t RunThread(BootThreadConfig config) {
    // The clock fills two of the seams, so both see the same time. The thread stays in m_thread
    // after the run, and the next call replaces it while the fakes carry on with what they hold.
    m_thread = std::make_unique<BootThread>(
        std::move(config), BootThreadSeams{m_client, m_host, m_system, m_clock, m_clock});
    m_thread->Run();
    return m_thread->GetBootState();
  }
  int32_t RunThread() { return RunThread(Config()); }

  // A patch announced, with room for everything.
  void AnnounceOnePatch(uint64_t size = 10 * MiB) {
    // Writes into the client and the system, so it has to come after a test replaces either of
    // them and before the test narrows the space or extends the list. It replaces the list and
    // sets both volumes back to 1 TiB, which also undoes what an earlier loop pass set.
    m_client.upToDate = false;
    m_client.list = {Entry("D2019.03.12.0000.0001", size)};
    m_system.space[u"/user"] = 1ull << 40;
    m_system.space[u"/install/boot"] = 1ull << 40;
    // Each folder on a volume of its own, so that a box shows whose volume it measured.
    m_system.mountPoints[u"/user"] = "/home";
    m_system.mountPoints[u"/install/boot"] = "/opt/games";
  }

  // Starts at 100000 rather than zero; tests that measure from the start of the run subtract this
  // number.
  platform::ManualClock m_clock{100000};
  FakeBootPatchClient m_client;
  FakeBootHost m_host;
  FakeBootSystem m_system;
  // Declared last so that it is destroyed first, while the fakes and the clock it works on still
  // exist.
  std::unique_ptr<BootThread> m_thread;
};

TEST_F(BootThreadRun, CurrentBootProgramsStartTheLauncherWithAFreshTokenAfterOneSecond) {
  // tm_mon counts from zero, so this is 6 May, 10:30. The token is made from this time, and a
  // fixed one lets the test compute the same token itself.
  m_system.localTime->tm_mon = 4;
  m_system.localTime->tm_mday = 6;
  m_system.localTime->tm_hour = 10;
  m_system.localTime->tm_min = 30;
  EXPECT_EQ(RunThread(), BOOT_DONE);

  ASSERT_EQ(m_system.launcherStarts.size(), 1u);
  // Both bounds are strict: a start exactly at the minimum fails, and so does one 50 ms or more
  // after it. A single slow extra wait would therefore show.
  EXPECT_GT(m_system.startTicks[0] - 100000, BootThread::MINIMUM_SHOWN_MS);
  EXPECT_LT(m_system.startTicks[0] - 100000, BootThread::MINIMUM_SHOWN_MS + 50);
  const auto& argv = m_system.launcherStarts[0];
  ASSERT_EQ(argv.size(), 2u);
  EXPECT_EQ(argv[0], "/install/boot/orvynlauncher.exe");
  // The decoder gets the same manual clock as the run, so freshness is judged in the test's time
  // and not in real time.
  foundation::EncodedArguments decoded(m_clock);
  ASSERT_TRUE(decoded.Decode(argv[1]));
  EXPECT_TRUE(decoded.IsFresh());
  EXPECT_EQ(decoded.Get("UserPath"), "/user");
  const auto token = static_cast<int32_t>(foundation::ParseDecimal(decoded.Get("ExecuteArg")));
  // The token must equal one made from the same local time and must also pass the check that goes
  // with it.
  EXPECT_EQ(token, suite::MakeStartToken(*m_system.localTime));
  EXPECT_TRUE(suite::CheckStartToken(token, &*m_system.localTime));

  EXPECT_TRUE(m_host.boxes.empty());
  EXPECT_FALSE(m_host.progressShown);
  EXPECT_EQ(m_host.closes, 1);
  EXPECT_TRUE(m_system.updaterStarts.empty());
  EXPECT_EQ(m_client.portOverride, 0);
}

TEST_F(BootThreadRun, TheCheckAsksTheServerOfTheSettingsOverHttps) {
  RunThread();
  ASSERT_TRUE(m_client.initialised);
  // The port number 8443 arrives as text, the download folder is the user path with "/downloads"
  // added, and "/install/boot" is the program path without its file name. The settings are
  // compared as a whole, so a change in one field is enough to fail.
  const BootPatchSettings expected = {"/install/boot/orvynboot.exe",
                                      "boot",
                                      "127.0.0.1",
                                      "8443",
                                      "zavidazo_vuzozov",
                                      "2019.01.01.0000.0000",
                                      "/user/downloads",
                                      "/install/boot",
                                      "http"};
  EXPECT_EQ(m_client.settings, expected);
}

TEST_F(BootThreadRun, TheTimeQueryFollowsTheCheckMode) {
  // Only mode 1 turns the query off. One client serves all three runs, and neighbouring modes
  // expect opposite values, so a value left over from the run before would be noticed.
  for (uint32_t mode : {0u, 1u, 2u}) {
    BootThreadConfig config = Config();
    config.versionCheckMode = mode;
    RunThread(config);
    EXPECT_EQ(m_client.timeQuery, mode != 1) << mode;
  }
}

TEST_F(BootThreadRun, ASkippedCheckGoesStraightToTheLauncher) {
  BootThreadConfig config = Config();
  config.skipVersionCheck = true;
  EXPECT_EQ(RunThread(config), BOOT_DONE);
  EXPECT_EQ(m_client.checks, 0);
  EXPECT_EQ(m_system.launcherStarts.size(), 1u);
}

TEST_F(BootThreadRun, AnAnnouncedPatchIsDownloadedListedAndHandedToAnUpdaterCopy) {
  AnnounceOnePatch();
  // Joins the list but must not be fetched; the single started download below proves that.
  m_client.list.push_back(Entry("D2019.03.13.0000.0001", 50 * MiB));
  // A step holds a state, the bytes so far and the total. The last one, 10 of 10 MiB, gives the
  // final position of 100.
  m_client.steps = {{3, 0, 10 * MiB}, {3, 5 * MiB, 10 * MiB}, {5, 10 * MiB, 10 * MiB}};
  int32_t state = 0;
  {
    // The variable is set only while the thread runs, and it is the source of the "IsSteam" key
    // checked below. The result is declared outside the block so that it outlives this scope.
    const testsupport::ScopedEnv steam(STEAM_VARIABLE, "1");
    state = RunThread();
  }
  ASSERT_EQ(state, BOOT_DONE);
  EXPECT_TRUE(m_host.boxes.empty());
  EXPECT_TRUE(m_host.progressShown);

  // Only the first announced patch is fetched in one run.
  ASSERT_EQ(m_client.started.size(), 1u);
  EXPECT_NE(m_client.started[0].find("D2019.03.12.0000.0001"), std::string::npos);
  // The fake host records a label as its text id, a colon, and then each argument followed by a
  // comma.
  EXPECT_EQ(m_host.labels[BootLabel::File].front(), u"109:D2019.03.12.0000.0001,");
  EXPECT_EQ(m_host.LastLabel(BootLabel::Time), u"122:0,");
  EXPECT_EQ(m_host.positions.back(), 100);
  // One line per patch file, holding its local path and ended by CR LF.
  EXPECT_EQ(m_system.files["/user/downloads/LauncherPatchInstall.list"],
            m_client.localPath + "\r\n");

  ASSERT_EQ(m_system.copies.size(), 1u);
  EXPECT_EQ(m_system.copies[0].first, "/install/boot/orvynupdater.exe");
  EXPECT_EQ(m_system.copies[0].second, "/user/downloads/orvynupdater.exe");
  ASSERT_EQ(m_system.updaterStarts.size(), 1u);
  const auto& start = m_system.updaterStarts[0];
  // "runas" is the Windows shell verb that asks for elevated rights. The file started must be the
  // copy in the download folder, not the installed updater.
  EXPECT_EQ(start.verb, "runas");
  EXPECT_EQ(start.owner, platform::PromptOwner::Foreground());
  EXPECT_EQ(start.file, "/user/downloads/orvynupdater.exe");
  foundation::EncodedArguments keys(m_clock);
  ASSERT_TRUE(keys.Decode(start.parameters));
  EXPECT_EQ(keys.Get("ShowMode"), "1");
  EXPECT_EQ(keys.Get("NextExe"), "/install/boot/orvynboot.exe");
  // The window handle travels as decimal text: 0x1234 becomes "4660".
  EXPECT_EQ(keys.Get("CallerWindow"), std::to_string(0x1234));
  EXPECT_EQ(keys.Get("BootVersion"), "2019.01.01.0000.0000");
  EXPECT_EQ(keys.Get("GameVersion"), "2012.01.01.0000.0000");
  EXPECT_EQ(keys.Get("UserPath"), "/user");
  EXPECT_EQ(keys.Get("IsSteam"), "1");
  // The run ends with the updater started; starting the launcher too would run both at once.
  EXPECT_TRUE(m_system.launcherStarts.empty());
}

// The updater that installs a boot patch starts this program again by its path, which it takes up
// to 259 bytes. A program installed deeper is refused where a patch needs that updater, before
// anything is downloaded, with the code that says why; with nothing to install it starts the
// launcher as any other.
TEST_F(BootThreadRun, AProgramPathTooLongForTheUpdaterIsRefusedOnlyWhenAPatchNeedsIt) {
  // "/orvynboot.exe" has 14 characters, so 245 gives 259 bytes, the longest path that passes with
  // a patch, and 246 gives 260, one too many. Both lengths also run without a patch, where neither
  // is refused.
  struct Case {
    size_t folderBytes;  // the program's path is 14 bytes longer
    bool patch;
    bool refused;
  } const cases[] = {
      {245, false, false},
      {246, false, false},
      {245, true, false},
      {246, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.folderBytes << (c.patch ? " with a patch" : " current"));
    m_client = FakeBootPatchClient();
    m_host = FakeBootHost();
    m_system = FakeBootSystem();
    m_system.clock = &m_clock;
    if (c.patch)
      AnnounceOnePatch();
    // The slash counts as one of folderBytes. All characters are ASCII, so characters and bytes
    // are the same number.
    const std::u16string folder = u"/" + std::u16string(c.folderBytes - 1, u'b');
    const std::u16string program = folder + u"/orvynboot.exe";
    // Space is looked up by folder, and AnnounceOnePatch knows only "/install/boot". Without this
    // entry the volume of the long folder would be unreadable, and the patch at 259 bytes would
    // fail for that reason.
    m_system.space[folder] = 1ull << 40;
    BootThreadConfig config = Config();
    config.patchInputs.bootProgramPath = program;
    config.bootProgramPath = program;

    EXPECT_EQ(RunThread(config), c.refused ? BOOT_FAILED : BOOT_DONE);
    // Holds for the refused case as well: whether a patch needs the updater is known only once the
    // client has been set up and asked.
    EXPECT_TRUE(m_client.initialised);
    if (c.refused) {
      ASSERT_EQ(m_host.boxes.size(), 1u);
      EXPECT_EQ(m_host.boxes[0].textId, ERROR_VERSION_CHECK_FILE_ACCESS);
      // The specific cause comes first, then the code of the box's own text.
      EXPECT_EQ(m_host.boxes[0].codes, (std::vector<int>{ERR_BOOT_PROGRAM_PATH_TOO_LONG,
                                                         ERROR_VERSION_CHECK_FILE_ACCESS}));
      EXPECT_TRUE(m_client.started.empty());
      EXPECT_TRUE(m_system.updaterStarts.empty());
      EXPECT_TRUE(m_system.launcherStarts.empty());
      continue;
    }
    EXPECT_TRUE(m_host.boxes.empty());
    EXPECT_EQ(m_system.launcherStarts.size(), c.patch ? 0u : 1u);
    ASSERT_EQ(m_system.updaterStarts.size(), c.patch ? 1u : 0u);
    if (c.patch) {
      foundation::EncodedArguments keys(m_clock);
      ASSERT_TRUE(keys.Decode(m_system.updaterStarts[0].parameters));
      // The longest accepted path has to reach the updater complete, not cut short.
      EXPECT_EQ(keys.Get("NextExe"), Narrow(program));
    }
  }
}

TEST_F(BootThreadRun, TheLargestNeedOfTheListMustFitWithFourMebibytesToSpare) {
  // 10, 50 and 20 MB: the download needs the largest plus 2 MiB, not the sum.
  const uint64_t need = 50 * MiB + 2 * MiB;
  // The need is 52 MiB, so 56 MiB free is refused and one byte more passes. The last case has the
  // bare need free and still fails, which shows that the margin comes on top. The refused cases
  // all ask for the same 57 MiB, however much is free: 56 MiB and a byte, rounded up.
  struct Case {
    uint64_t available;
    bool room;
  } const cases[] = {{need + MARGIN, false}, {need + MARGIN + 1, true}, {0, false}, {need, false}};
  for (const Case& c : cases) {
    m_client = FakeBootPatchClient();
    m_host = FakeBootHost();
    AnnounceOnePatch();
    m_client.list = {Entry("a", 10 * MiB), Entry("b", 50 * MiB), Entry("c", 20 * MiB)};
    // Only the user volume is short; the program's volume keeps its 1 TiB, so a refusal can come
    // only from the download check.
    m_system.space[u"/user"] = c.available;
    const int32_t state = RunThread();
    if (c.room) {
      EXPECT_EQ(state, BOOT_DONE) << c.available;
      EXPECT_TRUE(m_host.boxes.empty());
      continue;
    }
    EXPECT_EQ(state, BOOT_FAILED) << c.available;
    ASSERT_EQ(m_host.boxes.size(), 1u);
    EXPECT_EQ(m_host.boxes[0].textId, ERROR_DOWNLOAD_SPACE);
    EXPECT_EQ(m_host.boxes[0].codes, std::vector<int>{ERROR_DOWNLOAD_SPACE});
    // 52 MiB and the margin, and a byte more, in whole MiB.
    EXPECT_EQ(m_host.boxes[0].arguments, (std::vector<std::string>{"57", "3", "/home"}));
    EXPECT_TRUE(m_client.started.empty());
  }
}

TEST_F(BootThreadRun, NoRoomToInstallNamesTheProgramsVolumeAndTheWrapperPicksItsOwnText) {
  for (bool wrapper : {false, true}) {
    m_host = FakeBootHost();
    AnnounceOnePatch();
    // Has to follow AnnounceOnePatch, which puts this volume back to 1 TiB. The install needs 11
    // MiB plus the 4 MiB margin, so 1 MiB is too little, while the user volume has room and the
    // download check passes.
    m_system.space[u"/install/boot"] = MiB;
    BootThreadConfig config = Config();
    config.wrapperPresent = wrapper;
    EXPECT_EQ(RunThread(config), BOOT_FAILED);
    ASSERT_EQ(m_host.boxes.size(), 1u);
    const int32_t code = wrapper ? ERROR_INSTALL_SPACE_MAC : ERROR_INSTALL_SPACE;
    EXPECT_EQ(m_host.boxes[0].textId, code);
    // 10 MiB + 256 units of 4 KiB, the margin, and a byte more, in whole MiB.
    EXPECT_EQ(m_host.boxes[0].arguments, (std::vector<std::string>{"16", "3", "/opt/games"}));
    EXPECT_TRUE(m_system.updaterStarts.empty());
  }
}

// A player who frees what a free-space box asks for is let through: with that many MiB free the
// same patch finds room, whether the box came with a few MiB more than the bare need free, or
// with nothing but the margin.
TEST_F(BootThreadRun, AFreeSpaceBoxAsksForTheRoomThatLetsThePatchThrough) {
  // In the first case the need is 8.29 + 2 = 10.29 MiB and 11.79 MiB are free, so the bare need
  // fits but the margin does not. With the margin it comes to 14.29 MiB, and the box asks for 15.
  // Rounding down to 14 would send the player away to free space and then refuse again.
  struct Case {
    const char* what;
    const char16_t* folder;
    uint64_t available;
    uint64_t patchSize;
    int32_t box;
  } const cases[] = {
      {"download, 11.79 MiB free", u"/user", static_cast<uint64_t>(11.79 * MiB),
       8 * MiB + 300 * 1024, ERROR_DOWNLOAD_SPACE},
      {"download, 4 MiB free", u"/user", 4 * MiB, 100 * 1024, ERROR_DOWNLOAD_SPACE},
      {"install, 11.79 MiB free", u"/install/boot", static_cast<uint64_t>(11.79 * MiB),
       9 * MiB + 300 * 1024, ERROR_INSTALL_SPACE},
      {"install, 4 MiB free", u"/install/boot", 4 * MiB, 100 * 1024, ERROR_INSTALL_SPACE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_client = FakeBootPatchClient();
    m_host = FakeBootHost();
    AnnounceOnePatch(c.patchSize);
    m_system.space[c.folder] = c.available;
    EXPECT_EQ(RunThread(), BOOT_FAILED);
    ASSERT_EQ(m_host.boxes.size(), 1u);
    ASSERT_EQ(m_host.boxes[0].textId, c.box);
    // The first argument is the amount asked for, in whole MiB; at() throws if the box has no
    // arguments.
    const uint64_t asked = std::stoull(m_host.boxes[0].arguments.at(0));

    m_client = FakeBootPatchClient();
    m_host = FakeBootHost();
    // Gives both volumes their full room again, so that in the second run only the volume under
    // test is limited, to exactly what the box asked for.
    AnnounceOnePatch(c.patchSize);
    m_system.space[c.folder] = asked * MiB;
    EXPECT_EQ(RunThread(), BOOT_DONE) << asked << " MB";
    EXPECT_TRUE(m_host.boxes.empty()) << asked << " MB";
  }
}

TEST_F(BootThreadRun, EachFailureShowsItsBoxWithItsCodesAndEndsTheRun) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything. They change
    // only what they are handed: the client, the system and the config.
    void (*arrange)(FakeBootPatchClient&, FakeBootSystem&, BootThreadConfig&);
    int32_t box;  // 0: none
    // The codes in the order shown, the specific cause before the general one. An empty list means
    // a box without codes.
    std::vector<int> codes;
  };
  // A failure count of 12 uses up all attempts at writing the list or copying the updater; with
  // fewer, a later attempt would succeed and the case would not fail.
  const Case cases[] = {
      {"three arguments",
       [](auto&, auto&, auto& c) {
         // The first entry is the program itself, so these four make three arguments.
         c.patchInputs.arguments = {"a", "b", "c", "d"};
       },
       ERROR_VERSION_CHECK,
       {}},
      {"client refuses settings",
       [](auto& p, auto&, auto&) { p.initResult = false; },
       ERROR_VERSION_CHECK,
       {}},
      {"check fails", [](auto& p, auto&, auto&) { p.checkResult = 2; }, ERROR_VERSION_CHECK, {}},
      {"check not started",
       [](auto& p, auto&, auto&) { p.checkResult = 5; },
       ERROR_VERSION_CHECK,
       {}},
      {"user volume unreadable",
       [](auto&, auto& s, auto&) { s.space.erase(u"/user"); },
       ERROR_DOWNLOAD,
       {ERROR_DOWNLOAD}},
      {"download refused",
       [](auto& p, auto&, auto&) { p.startResult = 2; },
       ERROR_DOWNLOAD,
       {ERROR_DOWNLOAD}},
      {"download fails",
       [](auto& p, auto&, auto&) {
         p.steps = {{3, 1, 9}, {2, 1, 9}};
       },
       ERROR_DOWNLOAD,
       {ERROR_DOWNLOAD}},
      {"download cancelled",
       [](auto& p, auto&, auto&) {
         // A cancelled download ends the run as failed but shows no box, since box is 0.
         p.steps = {{6, 1, 9}};
       },
       0,
       {}},
      {"boot volume unreadable",
       [](auto&, auto& s, auto&) { s.space.erase(u"/install/boot"); },
       ERROR_DOWNLOAD,
       {ERROR_DOWNLOAD}},
      {"list never writable",
       [](auto&, auto& s, auto&) { s.listFailures = 12; },
       ERROR_DOWNLOAD_FILE_ACCESS,
       {ERROR_DOWNLOAD_FILE_ACCESS}},
      {"updater never copied",
       [](auto&, auto& s, auto&) { s.copyFailures = 12; },
       ERROR_UPDATER_START,
       {10705, ERROR_UPDATER_START}},
      {"no system version",
       [](auto&, auto& s, auto&) { s.systemMajor.reset(); },
       ERROR_UPDATER_START,
       {ERR_BOOT_SYSTEM_VERSION, ERROR_UPDATER_START}},
      {"updater does not start",
       [](auto&, auto& s, auto&) { s.updaterStartError = 2; },
       ERROR_UPDATER_START,
       {ERROR_UPDATER_START}},
      // A damaged or missing updater is said so, with what to do about it.
      {"installed updater missing",
       [](auto&, auto& s, auto&) { s.missingFiles.insert("/install/boot/orvynupdater.exe"); },
       ERROR_BAD_PROGRAM_FILES,
       {ERROR_UPDATER_START}},
      {"copy never holds the installed updater",
       [](auto&, auto& s, auto&) { s.differingCopies = 12; },
       ERROR_UPDATER_START,
       {ERR_BOOT_UPDATER_COPY_DIFFERS, ERROR_UPDATER_START}},
      {"updater is no program",
       [](auto&, auto& s, auto&) { s.updaterStartError = 193; },
       ERROR_BAD_PROGRAM_FILES,
       {ERROR_UPDATER_START}},
      {"updater dies before its window",
       [](auto&, auto& s, auto&) {
         // 128 + 11 = 139 is the shell's convention for a program ended by signal 11. Such an end
         // before the window is up counts as a damaged program and gets the box about bad program
         // files.
         s.updater = {{StartedUpdater::STARTING, 0}, {StartedUpdater::ENDED, 128 + 11}};
       },
       ERROR_BAD_PROGRAM_FILES,
       {ERROR_UPDATER_START}},
      {"updater cannot load",
       [](auto&, auto& s, auto&) {
         s.updater = {{StartedUpdater::ENDED, 127}};
       },
       ERROR_BAD_PROGRAM_FILES,
       {ERROR_UPDATER_START}},
  };
  for (const Case& c : cases) {
    m_client = FakeBootPatchClient();
    m_host = FakeBootHost();
    m_system = FakeBootSystem();
    AnnounceOnePatch();
    BootThreadConfig config = Config();
    // Runs after AnnounceOnePatch, since some cases erase the space entries that it sets.
    c.arrange(m_client, m_system, config);
    EXPECT_EQ(RunThread(config), BOOT_FAILED) << c.name;
    // The window is closed exactly once, on every kind of failure, including the one without a
    // box.
    EXPECT_EQ(m_host.closes, 1) << c.name;
    EXPECT_TRUE(m_system.launcherStarts.empty()) << c.name;
    if (c.box == 0) {
      EXPECT_TRUE(m_host.boxes.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(m_host.boxes.size(), 1u) << c.name;
    EXPECT_EQ(m_host.boxes[0].textId, c.box) << c.name;
    EXPECT_EQ(m_host.boxes[0].codes, c.codes) << c.name;
  }
}

// The boot window stays until the started updater's window is up; an updater that ends before
// with its own start-up box (or as the installer asked) is no damaged one, and one that takes
// longer than the bound is left to itself.
TEST_F(BootThreadRun, TheBootWindowWaitsForTheUpdatersWindowWithinItsBound) {
  struct Case {
    const char* name;
    // The states the fake reports, one per poll. In the last case the single STARTING state has to
    // last for the whole wait. The updater's own failure return goes through ExitCodeOfReturn
    // because an exit code can differ from the value returned: -1 is seen as 255 on POSIX systems.
    std::deque<StartedUpdater> updater;
    int polls;  // 0: any
  };
  const std::vector<Case> cases = {
      {"window up after a while",
       {{StartedUpdater::STARTING, 0},
        {StartedUpdater::STARTING, 0},
        {StartedUpdater::WINDOW_UP, 0}},
       3},
      {"its own box, then -1",
       {{StartedUpdater::STARTING, 0},
        {StartedUpdater::ENDED,
         platform::ExitCodeOfReturn(BootThread::UPDATER_OWN_FAILURE_RETURN)}},
       2},
      {"the installer runs", {{StartedUpdater::ENDED, 0}}, 1},
      {"never up", {{StartedUpdater::STARTING, 0}}, 0},
  };
  for (const Case& c : cases) {
    m_host = FakeBootHost();
    m_system = FakeBootSystem();
    m_system.clock = &m_clock;
    AnnounceOnePatch();
    m_system.updater = c.updater;
    // Taken anew for each case, because the clock runs on from one case to the next.
    const uint32_t before = m_clock.TickCount();
    EXPECT_EQ(RunThread(), BOOT_DONE) << c.name;
    EXPECT_TRUE(m_host.boxes.empty()) << c.name;
    if (c.polls != 0) {
      EXPECT_EQ(m_system.updaterPolls, c.polls) << c.name;
    } else {
      // The time covers the whole run and not just the wait for the window, hence the 2000 ms
      // allowed on top of the bound. Reaching the bound is no failure: the run still ends as done.
      EXPECT_GT(m_clock.TickCount() - before, BootThread::UPDATER_WINDOW_WAIT_MS) << c.name;
      EXPECT_LT(m_clock.TickCount() - before, BootThread::UPDATER_WINDOW_WAIT_MS + 2000) << c.name;
    }
  }
}

TEST_F(BootThreadRun, TheCopyFailureNamesBothPathsAndListAndCopyAreTriedTwelveTimes) {
  AnnounceOnePatch();
  // Eleven failures leave the twelfth write to succeed, so the run goes on to the copy, which then
  // fails twelve times. One run thus shows both limits.
  m_system.listFailures = 11;
  m_system.copyFailures = 12;
  EXPECT_EQ(RunThread(), BOOT_FAILED);
  EXPECT_EQ(m_system.listWrites, 12);
  EXPECT_EQ(m_system.copies.size(), 12u);
  ASSERT_EQ(m_host.boxes.size(), 1u);
  EXPECT_EQ(m_host.boxes[0].detail,
            "/install/boot/orvynupdater.exe,/user/downloads/orvynupdater.exe");
}

TEST_F(BootThreadRun, TheLauncherStartFailsWithItsBoxAndAnUnreadableClockSilently) {
  m_system.launcherStartError = 2;
  EXPECT_EQ(RunThread(), BOOT_FAILED);
  ASSERT_EQ(m_host.boxes.size(), 1u);
  EXPECT_EQ(m_host.boxes[0].textId, ERROR_DOWNLOAD);

  m_host = FakeBootHost();
  m_system = FakeBootSystem();
  // Without a local time no start token can be made, so the launcher is not even tried. The fresh
  // system above also clears the start error of the first half, which would have brought up a box.
  m_system.localTime.reset();
  EXPECT_EQ(RunThread(), BOOT_FAILED);
  EXPECT_TRUE(m_host.boxes.empty());
  EXPECT_TRUE(m_system.launcherStarts.empty());
}

TEST_F(BootThreadRun, ACancelTurnsAPendingStartIntoAQuietEnd) {
  m_thread = std::make_unique<BootThread>(
      Config(), BootThreadSeams{m_client, m_host, m_system, m_clock, m_clock});
  // Comes before Run, so the request is already there when the states begin. The run ends as done
  // rather than failed, passes the cancel on to the client and still closes the window.
  m_thread->Cancel();
  m_thread->Run();
  EXPECT_EQ(m_thread->GetBootState(), BOOT_DONE);
  EXPECT_TRUE(m_client.cancelRequested);
  EXPECT_TRUE(m_system.launcherStarts.empty());
  EXPECT_EQ(m_host.closes, 1);
}

TEST_F(BootThreadRun, AnOpenCancelQuestionHoldsTheStart) {
  m_thread = std::make_unique<BootThread>(
      Config(), BootThreadSeams{m_client, m_host, m_system, m_clock, m_clock});
  // Set before Start; otherwise the new thread could reach the launcher start before the pause
  // takes hold.
  m_thread->SetPaused(true);
  ASSERT_TRUE(m_thread->Start());
  // The held thread moves the manual clock as it waits. The loop ends once 5000 ms of that clock
  // have passed, or after 200 real sleeps of a millisecond, so a clock that stands still cannot
  // hang the test.
  for (int i = 0; i < 200 && m_clock.TickCount() - 100000 < 5000; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(m_system.launcherStarts.empty());
  m_thread->SetPaused(false);
  // The thread has to be finished before its launcher starts are counted.
  m_thread->Wait();
  EXPECT_EQ(m_system.launcherStarts.size(), 1u);
}

TEST_F(BootThreadRun, TheFirstSampleShowsNoSpeedAndAZeroTotalShowsNothing) {
  AnnounceOnePatch();
  m_client.steps = {{3, MiB, 10 * MiB}};
  RunThread();
  ASSERT_FALSE(m_host.labels[BootLabel::Size].empty());
  // Sizes are in hundredths of a MiB: 1 MiB is 100 and 10 MiB is 1000. The speed is 0 because one
  // sample gives no difference to measure.
  EXPECT_EQ(m_host.labels[BootLabel::Size].front(), u"123:100,1000,0,");
  // Only the final "0 minutes" line: the speed was never known.
  EXPECT_EQ(m_host.labels[BootLabel::Time], std::vector<std::u16string>{u"122:0,"});

  m_host = FakeBootHost();
  AnnounceOnePatch();
  // With a total of zero there is no share to work out, so neither sizes nor a position are shown,
  // yet the download still completes.
  m_client.steps = {{3, 0, 0}, {3, 0, 0}, {5, 0, 0}};
  EXPECT_EQ(RunThread(), BOOT_DONE);
  EXPECT_TRUE(m_host.labels[BootLabel::Size].empty());
  EXPECT_TRUE(m_host.positions.empty());
}

TEST_F(BootThreadRun, TheSpeedAndTimeLeftFollowTheSamples) {
  AnnounceOnePatch(60 * MiB);
  // Each pass of the poll takes 66 ms: 1 MiB a pass; the finishing poll adds a pass without
  // bytes, so 9 MiB over 660 ms: 13.63 MiB/s.
  for (uint64_t i = 1; i <= 10; ++i)
    m_client.steps.push_back({3, i * MiB, 60 * MiB});
  RunThread();
  const std::u16string sizes = m_host.labels[BootLabel::Size].back();
  // The first 13 characters are the text id and the two sizes, 10 of 60 MiB; the speed is looked
  // for separately.
  EXPECT_EQ(sizes.substr(0, 13), u"123:1000,6000");
  EXPECT_NE(sizes.find(u",1363,"), std::u16string::npos) << std::string(sizes.begin(), sizes.end());
  // 50 MiB left at 13.63 MiB/s is under a minute: "1 minute".
  const auto& times = m_host.labels[BootLabel::Time];
  // The last line is the closing "0 minutes", so the estimate is the one before it. The size check
  // keeps that index from wrapping below zero.
  ASSERT_GE(times.size(), 2u);
  EXPECT_EQ(times[times.size() - 2], u"122:1,");
}

}  // namespace
}  // namespace orvyn::boot
