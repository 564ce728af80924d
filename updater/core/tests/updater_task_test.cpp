/*
 * Drives the updater task through its boot and game modes with a fake backend, a recording host, a
 * manual clock and real files in a scratch folder. Most tests write a patch list, step the task on
 * the test's own thread until it reaches a state, and then compare the files, reports, boxes and
 * started programs. In game mode the task first reports ready and waits for StartGameInstall; in
 * boot mode it works through its list and starts the next program unasked. The last group runs the
 * task on its own thread to check how Stop and destruction end it.
 */
#include "updater/core/updater_task.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>

#include "foundation/errors/error_code_stack.h"
#include "platform/core/wide_text.h"
#include "platform/fs/faulty_file_system.h"
#include "testsupport/utf8_path.h"
#include "updater/core/pending_errors.h"
#include "updater/core/tests/open_files.h"
#include "updater/core/tests/scratch_folder.h"
#include "updater/core/tests/task_fakes.h"
#include "updater/core/updater_codes.h"

namespace orvyn::updater {
namespace {

using testing::FakeInstallBackend;
using testing::OpenFilesIn;
using testing::RecordingHost;
using testing::ScratchFolder;
using Codes = foundation::ErrorCodeList;

// Boot mode takes the version from the patch's name: this one must give 2019.03.12.0000.0001 in
// the version files and in the status item.
constexpr const char* kBootPatch = "boot/D2019.03.12.0000.0001.patch";

// The task works on the fixture's backend, host and clock, so the tests keep it in a local
// variable, which is destroyed before those members.
class UpdaterTaskTest : public ::testing::Test {
 protected:
  // listFolder: the updater's own folder, by default the downloads folder as the fixture spells it.
  std::unique_ptr<UpdaterTask> MakeTask(uint32_t showMode, bool hasCaller = true,
                                        const std::string& listFolder = {}) {
    UpdaterTaskConfig config;
    config.showMode = showMode;
    config.programArgument = m_root / "downloads/orvynupdater.exe";
    config.listFolder = Utf8String((listFolder.empty() ? Downloads() : listFolder).c_str());
    config.targetFolder = showMode == SHOW_MODE_BOOT ? m_root / "boot" : m_root / "game";
    config.nextExePath = m_nextExe.empty() ? config.targetFolder + "/orvynboot.exe" : m_nextExe;
    config.bootVersion = "2019.01.01.0000.0000";
    config.userPath = u"/home/p/My \"Games\"\\";
    config.isSteam = true;
    config.hasCaller = hasCaller;
    config.updaterWindow = 77;
    config.startup = &m_startup;
    config.bootVersionCheckHost = "boot.example";
    config.gameVersionCheckHost = "game.example";
    m_startup.SetGameVersion("2012.01.01.0000.0000");
    // The error stack and the pending codes live outside the task. Codes left there by an earlier
    // task would turn up in this one's boxes and reports.
    foundation::ErrorCodeStack::Clear();
    ClearPendingErrorCodes();
    return std::make_unique<UpdaterTask>(config, m_backend, m_host, m_clock, m_clock);
  }
  std::string Downloads() { return m_root / "downloads"; }
  // Steps on this thread until the task is in one of the states (at most 50 steps).
  int32_t StepUntil(UpdaterTask& task, std::set<int32_t> states) {
    // A task already in one of the states is not stepped at all, so waiting for the state it is in
    // returns at once. The loop also ends when Step returns false or the steps run out, which is
    // why callers compare the returned state.
    for (int i = 0; i < 50 && !states.count(task.GetTaskState()); ++i) {
      if (!task.Step())
        break;
    }
    return task.GetTaskState();
  }
  std::string V2List(const std::string& patch, const std::string& versionFile) {
    // The / binds tighter than the +, so each path is joined before the text around it. The inner
    // parentheses build the relative name first.
    return "patch_list_version=2\n\"ver_name=2019.07.07.0000.0002\" \"ver_file=" +
           m_root / ("game/" + versionFile) + "\" \"patch_file=" + m_root / ("downloads/" + patch) +
           "\"\n";
  }
  InstallErrorRecord LastError() {
    // Searches from the newest report back, since a test may have caused several.
    for (auto it = m_host.reports.rbegin(); it != m_host.reports.rend(); ++it) {
      if (it->type == UPDATER_LINK_ERROR)
        return *InstallErrorRecord::Decode(it->record);
    }
    ADD_FAILURE() << "no error report";
    // Lets the test go on after the recorded failure instead of decoding a report that is not
    // there.
    return {{0}, ""};
  }

  ScratchFolder m_root;
  std::string m_nextExe;  // the boot program in the target folder when empty
  UpdaterStartup m_startup;
  FakeInstallBackend m_backend;
  RecordingHost m_host;
  platform::ManualClock m_clock{1000};
};

TEST_F(UpdaterTaskTest, BootModeInstallsWritesTheVersionAndStartsTheBootProgram) {
  m_root.Write(std::string("downloads/") + kBootPatch, "patch bytes");
  // The line ends in CR LF, and the path handed to the backend below must carry neither character.
  m_root.Write("downloads/LauncherPatchInstall.list", Downloads() + "/" + kBootPatch + "\r\n");
  auto task = MakeTask(SHOW_MODE_BOOT);
  EXPECT_EQ(StepUntil(*task, {TASK_FINISHED, TASK_FAILED}), TASK_FINISHED);

  EXPECT_EQ(m_backend.initFields[1], "boot");
  EXPECT_EQ(m_backend.initFields[3], "80");
  EXPECT_EQ(m_backend.initFields[7], m_root / "boot");
  EXPECT_EQ(m_backend.Started(), std::vector<std::string>{Downloads() + "/" + kBootPatch});
  // The version is written twice, to the .ver file and to the .bck file beside it.
  EXPECT_EQ(m_root.Read("boot/orvynboot.ver"), "2019.03.12.0000.0001");
  EXPECT_EQ(m_root.Read("boot/orvynboot.bck"), "2019.03.12.0000.0001");
  // After a successful install both the patch and the list are deleted, so the next run does not
  // install them again.
  EXPECT_FALSE(m_root.Exists(std::string("downloads/") + kBootPatch));
  EXPECT_FALSE(m_root.Exists("downloads/LauncherPatchInstall.list"));
  EXPECT_EQ(m_host.items, std::vector<std::string>{"115:2019.03.12.0000.0001"});
  EXPECT_FALSE(m_host.progress.empty());
  ASSERT_EQ(m_host.started.size(), 1u);
  const std::string boot = m_root / "boot/orvynboot.exe";
  EXPECT_EQ(m_host.started[0], u"\"" + platform::Utf8ToUtf16(boot) +
                                   u"\" -issteam -userpath=\"/home/p/My \\\"Games\\\"\\\\\"");
  EXPECT_TRUE(m_host.reports.empty());
  EXPECT_TRUE(m_host.boxes.empty());
}

// The caller writes the next program as UTF-8 whatever the system's code page, and it is started
// by that name; bytes that are no UTF-8 start nothing.
TEST_F(UpdaterTaskTest, TheNextProgramIsReadAsUtf8) {
  struct Case {
    const char* folder;  // UTF-8
    std::u16string wide;
  };
  const Case cases[] = {
      {"Jos\xC3\xA9", u"Jos\u00E9"},
      {"\xE3\x83\x96\xE3\x83\xBC\xE3\x83\x88 \xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80",
       u"\u30D6\u30FC\u30C8 \u30D5\u30A9\u30EB\u30C0"},
  };
  for (const Case& c : cases) {
    m_host.started.clear();
    // Written anew for each case, because a finished boot run deletes its list.
    m_root.Write("downloads/LauncherPatchInstall.list", "");
    m_nextExe = std::string("C:/Games/") + c.folder + "/orvynboot.exe";
    auto task = MakeTask(SHOW_MODE_BOOT);
    EXPECT_EQ(StepUntil(*task, {TASK_FINISHED, TASK_FAILED}), TASK_FINISHED) << c.folder;
    ASSERT_EQ(m_host.started.size(), 1u) << c.folder;
    // Cuts the command line before its first option, which leaves the quoted program path alone.
    // The folder names contain no blank followed by a dash, so the cut cannot fall inside the
    // path.
    EXPECT_EQ(m_host.started[0].substr(0, m_host.started[0].find(u" -")),
              u"\"C:/Games/" + c.wide + u"/orvynboot.exe\"")
        << c.folder;
    EXPECT_TRUE(m_host.boxes.empty()) << c.folder;
  }

  m_host.started.clear();
  m_root.Write("downloads/LauncherPatchInstall.list", "");
  // E9 opens a three-byte sequence in UTF-8, and the slash after it cannot continue one.
  m_nextExe = "C:/Games/Jos\xE9/orvynboot.exe";
  auto task = MakeTask(SHOW_MODE_BOOT);
  StepUntil(*task, {TASK_FINISHED, TASK_FAILED});
  EXPECT_TRUE(m_host.started.empty());
  EXPECT_FALSE(m_host.boxes.empty());
}

// An empty list is a success without work, unlike a missing list, which ends in a box. The list is
// still deleted.
TEST_F(UpdaterTaskTest, AnEmptyBootListStartsTheNextProgramAtOnce) {
  m_root.Write("downloads/LauncherPatchInstall.list", "");
  auto task = MakeTask(SHOW_MODE_BOOT);
  EXPECT_EQ(StepUntil(*task, {TASK_FINISHED, TASK_FAILED}), TASK_FINISHED);
  EXPECT_TRUE(m_backend.Started().empty());
  EXPECT_EQ(m_host.started.size(), 1u);
  EXPECT_FALSE(m_root.Exists("downloads/LauncherPatchInstall.list"));
}

// The run is what the fake backend plays if the task gets as far as starting an install. The codes
// are the end of the expected list, oldest first.
struct BootFailureCase {
  const char* name;
  std::string list;  // none written when empty
  FakeInstallBackend::Run run;
  int boxText;
  Codes codes;
};

TEST_F(UpdaterTaskTest, BootFailuresShowTheirBoxAndStartNothing) {
  const std::string patch = Downloads() + "/" + kBootPatch;
  // The backend's codes come before the task's own general one. In the refused start the fake
  // pushes 24521 because its start result is 2; in the failed install the second poll answers 2
  // and leaves 20600 and 20601.
  const std::vector<BootFailureCase> cases = {
      {"no list", "", {}, ERR_MSG_FILE_ACCESS, {ERR_UPDATER_BOOT_LIST_OPEN, ERR_MSG_FILE_ACCESS}},
      {"empty line", "\n", {}, ERR_MSG_UPDATE_FAILED, {ERR_MSG_UPDATE_FAILED}},
      {"patch elsewhere", "/etc/passwd\n", {}, ERR_MSG_UPDATE_FAILED, {ERR_MSG_UPDATE_FAILED}},
      {"refused start",
       patch + "\n",
       {{4}, {}, 2},
       ERR_MSG_UPDATE_FAILED,
       {24521, ERR_MSG_UPDATE_FAILED}},
      {"failed install",
       patch + "\n",
       {{3, 2}, {20600, 20601}, 1},
       ERR_MSG_UPDATE_FAILED,
       {20600, 20601, ERR_MSG_UPDATE_FAILED}},
  };
  for (const BootFailureCase& c : cases) {
    // Clears whatever the case before left, above all its list, which would spoil the case that
    // needs none.
    std::filesystem::remove_all(testsupport::Utf8Path(m_root.Path()));
    std::filesystem::create_directories(testsupport::Utf8Path(Downloads()));
    if (!c.list.empty())
      m_root.Write("downloads/LauncherPatchInstall.list", c.list);
    m_host.boxes.clear();
    m_host.started.clear();
    m_backend.Script({c.run});
    auto task = MakeTask(SHOW_MODE_BOOT);
    EXPECT_EQ(StepUntil(*task, {TASK_FINISHED, TASK_FAILED}), TASK_FAILED) << c.name;
    ASSERT_EQ(m_host.boxes.size(), 1u) << c.name;
    EXPECT_EQ(m_host.boxes[0].textId, c.boxText) << c.name;
    EXPECT_EQ(m_host.boxes[0].captionId, MSG_TASK_ERROR_CAPTION) << c.name;
    // The system's own reason may come first (a missing file's error).
    const Codes& shown = m_host.boxes[0].codes;
    // Guards the step back from the end below, which would leave the list if fewer codes were
    // shown than expected.
    ASSERT_GE(shown.size(), c.codes.size()) << c.name;
    EXPECT_EQ(Codes(shown.end() - c.codes.size(), shown.end()), c.codes) << c.name;
    EXPECT_TRUE(m_host.started.empty()) << c.name;
    EXPECT_FALSE(task->Step()) << c.name;  // a failed task ends its loop
  }
}

TEST_F(UpdaterTaskTest, AMissingBootListIsTriedTwelveTimesAndNamedInTheDetail) {
  const uint32_t before = m_clock.TickCount();
  auto task = MakeTask(SHOW_MODE_BOOT);
  StepUntil(*task, {TASK_FAILED});
  // Twelve tries have eleven pauses of one second between them, so the manual clock must move by
  // at least 11000 ms. A twelfth pause after the last try would reach 12000 and fail the upper
  // bound.
  EXPECT_GE(m_clock.TickCount() - before, 11u * 1000u);
  EXPECT_LT(m_clock.TickCount() - before, 12u * 1000u);
  EXPECT_EQ(m_host.boxes.at(0).detail, Downloads() + "/LauncherPatchInstall.list");
}

// The boot program and the launcher write the patch paths from the user folder as the player
// spelled it; the updater knows its own folder (the downloads folder) from its resolved program
// path. A link, a "." step, a repeated separator or a relative start names the same folder.
class UserFolderSpellingTest : public UpdaterTaskTest {
 protected:
  // The real folder is store/user, and linked is a second way into store. The task is given the
  // canonical form of the downloads folder, which may differ from the scratch folder's own
  // spelling when a link lies above it.
  void SetUp() override {
    std::filesystem::create_directories(testsupport::Utf8Path(User() + "/downloads"));
    m_linked = ScratchFolder::MakeFolderLink(m_root / "store", m_root / "linked");
    m_listFolder = testsupport::GenericUtf8Text(
        std::filesystem::canonical(testsupport::Utf8Path(User() + "/downloads")));
  }
  std::string User() { return m_root / "store/user"; }

  struct Spelling {
    const char* name;
    std::string userFolder;
  };
  // All of these lead to the same folder on disk and differ only as text, so comparing the strings
  // alone would wrongly refuse most of them.
  std::vector<Spelling> Spellings() {
    std::vector<Spelling> spellings = {
        {"resolved",
         testsupport::GenericUtf8Text(std::filesystem::canonical(testsupport::Utf8Path(User())))},
        {"doubled separators", m_root.Path() + "//store//user"},
        {"trailing separator", User() + "/"},
        {"trailing dot", User() + "/."},
    };
    // A folder on another drive than the working folder has no relative spelling.
    const std::string relative = testsupport::GenericUtf8Text(
        std::filesystem::relative(testsupport::Utf8Path(User()), std::filesystem::current_path()));
    if (!relative.empty())
      spellings.push_back({"relative", relative});
    // A system that makes no symbolic links has no such spelling.
    if (m_linked)
      spellings.push_back({"through a link", m_root / "linked/user"});
    return spellings;
  }

  // Installs one boot patch and one game patch whose lists name them under the spelling: how the
  // boot install ended, and whether the game install reported done.
  std::pair<int32_t, bool> InstallBoth(const std::string& userFolder) {
    const std::string downloads = userFolder + "/downloads";
    // The files go to the same real place whatever the spelling; only the paths written inside the
    // lists use it.
    m_root.Write(std::string("store/user/downloads/") + kBootPatch, "patch");
    m_root.Write("store/user/downloads/LauncherPatchInstall.list",
                 downloads + "/" + kBootPatch + "\r\n");
    auto boot = MakeTask(SHOW_MODE_BOOT, true, m_listFolder);
    const int32_t bootEnd = StepUntil(*boot, {TASK_FINISHED, TASK_FAILED});

    m_root.Write("store/user/downloads/game/D1.patch", "patch");
    m_root.Write("store/user/downloads/GamePatchInstall.list",
                 "patch_list_version=2\n\"ver_name=2019.07.07.0000.0002\" \"ver_file=" +
                     m_root / "game/orvyngame.ver" + "\" \"patch_file=" + downloads +
                     "/game/D1.patch\"\n");
    // Drops the reports of earlier rounds, so the last one read below belongs to this game task.
    m_host.reports.clear();
    auto game = MakeTask(SHOW_MODE_GAME, true, m_listFolder);
    StepUntil(*game, {TASK_WAIT_COMMAND});
    game->StartGameInstall();
    // The first step takes the command, the second runs the install to its end.
    game->Step();
    game->Step();
    return {bootEnd, m_host.ReportTypes().back() == UPDATER_LINK_DONE};
  }

  std::string m_listFolder;
  bool m_linked = false;
};

TEST_F(UserFolderSpellingTest, PatchesInstallHoweverTheUserFolderIsSpelled) {
  for (const Spelling& spelling : Spellings()) {
    SCOPED_TRACE(spelling.name);
    const auto [bootEnd, gameDone] = InstallBoth(spelling.userFolder);
    EXPECT_EQ(bootEnd, TASK_FINISHED);
    EXPECT_TRUE(gameDone);
    // The backend must get the resolved paths, not the spelling from the list.
    const std::vector<std::string> expected = {m_listFolder + "/" + kBootPatch,
                                               m_listFolder + "/game/D1.patch"};
    const std::vector<std::string> started = m_backend.Started();
    ASSERT_GE(started.size(), 2u);
    // The fake collects the starts of all rounds, so only the last two belong to this spelling.
    EXPECT_EQ(std::vector<std::string>(started.end() - 2, started.end()), expected);
    EXPECT_EQ(m_root.Read("game/orvyngame.ver"), "2019.07.07.0000.0002");
    // Removed so that the next round has to write the file itself; a leftover would hold the same
    // text and pass unnoticed.
    std::filesystem::remove(testsupport::Utf8Path(m_root / "game/orvyngame.ver"));
  }
}

// Links above the downloads folder are the player's own spelling and are accepted, as the test
// before shows. Links below it would lead a listed patch out of the folder, so both installs must
// fail whichever spelling the list uses.
TEST_F(UserFolderSpellingTest, ALinkPlantedBelowTheDownloadsFolderIsStillRefused) {
  std::filesystem::create_directories(testsupport::Utf8Path(m_root / "elsewhere/game"));
  std::filesystem::create_directories(testsupport::Utf8Path(m_root / "elsewhere/boot"));
  // The links have to be in place before InstallBoth writes its patches, which then land in
  // elsewhere.
  if (!ScratchFolder::MakeFolderLink(m_root / "elsewhere/boot", User() + "/downloads/boot"))
    GTEST_SKIP() << "this system makes no symbolic links";
  ASSERT_TRUE(ScratchFolder::MakeFolderLink(m_root / "elsewhere/game", User() + "/downloads/game"));
  for (const Spelling& spelling : Spellings()) {
    SCOPED_TRACE(spelling.name);
    m_host.boxes.clear();
    const auto [bootEnd, gameDone] = InstallBoth(spelling.userFolder);
    EXPECT_EQ(bootEnd, TASK_FAILED);
    EXPECT_FALSE(gameDone);
    // One box comes from the boot task and one from the game task, in that order.
    ASSERT_EQ(m_host.boxes.size(), 2u);
    EXPECT_EQ(m_host.boxes[0].textId, ERR_MSG_UPDATE_FAILED);
    EXPECT_EQ(m_host.boxes[1].textId, ERR_MSG_UPDATE_FAILED_LIST);
    const Codes& codes = m_host.boxes[1].codes;
    EXPECT_NE(std::find(codes.begin(), codes.end(), ERR_UPDATER_LIST_FIELD), codes.end());
    // Checked in each round without a reset, so no round may have started an install.
    EXPECT_TRUE(m_backend.Started().empty());
  }
}

// A list whose read breaks off after its first entry is no list of one entry: nothing of it is
// installed, its file stays, and the failure is the file access's.
TEST_F(UpdaterTaskTest, AListWhoseReadFailsPartwayInstallsNothing) {
  struct Case {
    uint32_t mode;
    const char* list;
    std::string firstEntry;
    std::string secondEntry;
  };
  // The header line has 20 characters and a newline, so substr(21) leaves the entry alone. That
  // way the header stands once, in front of the first entry.
  const std::vector<Case> cases = {
      {SHOW_MODE_BOOT, "LauncherPatchInstall.list", Downloads() + "/D1.patch\r\n",
       Downloads() + "/D2.patch\r\n"},
      {SHOW_MODE_GAME, "GamePatchInstall.list",
       "patch_list_version=2\n" + V2List("D1.patch", "orvyngame.ver").substr(21),
       V2List("D2.patch", "orvyngame.ver").substr(21)},
  };
  for (const Case& c : cases) {
    m_root.Write("downloads/D1.patch", "patch");
    m_root.Write("downloads/D2.patch", "patch");
    m_root.Write(std::string("downloads/") + c.list, c.firstEntry + c.secondEntry);
    m_host.boxes.clear();
    m_host.reports.clear();
    m_host.started.clear();
    platform::fs::FaultyFileSystem faulty;
    // The first rule lets a read deliver exactly the first entry and the second makes a read fail
    // with EIO. The task thus holds one complete, valid entry when the error comes, which is the
    // point where installing it would be tempting.
    faulty.AddRule(
        platform::fs::FaultRule::Shorten(platform::fs::FsOp::Read, c.firstEntry.size(), c.list));
    faulty.AddRule(platform::fs::FaultRule::Fail(platform::fs::FsOp::Read, EIO, c.list, -1, 1));
    // Put in place after the files are written, so the rules meet the task's reads and not the
    // test's setup. It lasts for one round and is declared before the task, so the task goes
    // first.
    platform::fs::ScopedFileSystem scoped(faulty);

    auto task = MakeTask(c.mode);
    // Game mode reads its list only after a command, so the test has to give one before it can
    // fail.
    if (c.mode == SHOW_MODE_GAME) {
      StepUntil(*task, {TASK_WAIT_COMMAND});
      task->StartGameInstall();
    }
    EXPECT_EQ(StepUntil(*task, {TASK_FAILED, TASK_FINISHED}), TASK_FAILED) << c.list;
    EXPECT_TRUE(m_backend.Started().empty()) << c.list;
    ASSERT_EQ(m_host.boxes.size(), 1u) << c.list;
    EXPECT_EQ(m_host.boxes[0].textId, ERR_MSG_FILE_ACCESS) << c.list;
    EXPECT_TRUE(m_host.started.empty()) << c.list;
    EXPECT_TRUE(m_root.Exists(std::string("downloads/") + c.list)) << c.list;
    EXPECT_TRUE(m_root.Exists("downloads/D1.patch")) << c.list;
  }
}

// Follows one command from start to end: ready, progress, done, and back to waiting for the next
// command. Unlike boot mode, the task does not finish after an install and starts no program.
TEST_F(UpdaterTaskTest, GameModeReportsReadyThenInstallsOnCommand) {
  m_root.Write("downloads/game/D1.patch", "patch");
  m_root.Write("downloads/GamePatchInstall.list", V2List("game/D1.patch", "arcpack/ex1/ex1.ver"));
  auto task = MakeTask(SHOW_MODE_GAME);
  EXPECT_EQ(StepUntil(*task, {TASK_WAIT_COMMAND}), TASK_WAIT_COMMAND);
  ASSERT_EQ(m_host.ReportTypes(), std::vector<CallerLinkType>{UPDATER_LINK_READY});
  EXPECT_EQ(ReadyRecord::Decode(m_host.reports[0].record)->updaterWindow, 77u);
  EXPECT_EQ(m_backend.initFields[1], "game");
  EXPECT_EQ(m_backend.initFields[3], "443");

  task->StartGameInstall();
  task->Step();
  EXPECT_EQ(task->GetTaskState(), TASK_INSTALL_GAME);
  task->Step();
  EXPECT_EQ(task->GetTaskState(), TASK_WAIT_COMMAND);
  // The order matters to the caller: ready comes once and before everything else, and done closes
  // the install after its last progress.
  const std::vector<CallerLinkType> expected = {UPDATER_LINK_READY, UPDATER_LINK_PROGRESS,
                                                UPDATER_LINK_PROGRESS, UPDATER_LINK_PROGRESS,
                                                UPDATER_LINK_DONE};
  EXPECT_EQ(m_host.ReportTypes(), expected);
  EXPECT_EQ(m_root.Read("game/arcpack/ex1/ex1.ver"), "2019.07.07.0000.0002");
  EXPECT_EQ(m_root.Read("game/arcpack/ex1/ex1.bck"), "2019.07.07.0000.0002");
  EXPECT_FALSE(m_root.Exists("downloads/game/D1.patch"));
  EXPECT_FALSE(m_root.Exists("downloads/GamePatchInstall.list"));
}

TEST_F(UpdaterTaskTest, AnInstallAskedForBeforeTheTaskWaitsStartsAtItsNextStep) {
  m_root.Write("downloads/D1.patch", "patch");
  m_root.Write("downloads/GamePatchInstall.list", V2List("D1.patch", "orvyngame.ver"));
  auto task = MakeTask(SHOW_MODE_GAME);
  StepUntil(*task, {TASK_WAIT_COMMAND});  // ready, and the pause after it
  std::optional<uint32_t> firstPoll;
  // Keeps the tick of the first poll only, since the question is how long the command lay waiting,
  // not how long the install took.
  m_backend.onPoll = [&] {
    if (!firstPoll)
      firstPoll = m_clock.TickCount();
  };
  const uint32_t asked = m_clock.TickCount();
  task->StartGameInstall();
  task->Step();  // takes the command that is already there
  task->Step();
  // Without a poll there would be no tick to compare, and the subtraction below would read an
  // empty optional.
  ASSERT_TRUE(firstPoll.has_value());
  EXPECT_EQ(*firstPoll - asked, 0u);  // the command had its pause: the one after ready
  EXPECT_EQ(m_host.ReportTypes().back(), UPDATER_LINK_DONE);
}

TEST_F(UpdaterTaskTest, TheLastPatchIsGoneByTheDoneReportAndNoHandleOutlivesTheInstall) {
  m_root.Write("downloads/D1.patch", "patch");
  m_root.Write("downloads/GamePatchInstall.list", V2List("D1.patch", "orvyngame.ver"));
  auto task = MakeTask(SHOW_MODE_GAME);
  StepUntil(*task, {TASK_WAIT_COMMAND});
  std::optional<bool> patchAtDone;
  // The hook runs while the task is sending the report, so it sees the disk at that very moment. A
  // check after the steps could not tell whether the patch went before or after the report.
  m_host.onReport = [&](CallerLinkType type) {
    if (type == UPDATER_LINK_DONE)
      patchAtDone = m_root.Exists("downloads/D1.patch");
  };
  task->StartGameInstall();
  task->Step();
  task->Step();
  ASSERT_TRUE(patchAtDone.has_value());
  EXPECT_FALSE(*patchAtDone);
  EXPECT_EQ(OpenFilesIn(Downloads()), std::vector<std::string>{});
}

TEST_F(UpdaterTaskTest, AVersionOneListWritesTheCallersGameVersion) {
  // A list of this kind is bare paths without a header and names no version. The patch file is not
  // created: the fake backend does not open it, and its absence does not stop the install.
  m_root.Write("downloads/GamePatchInstall.list", Downloads() + "/D1.patch\n");
  auto task = MakeTask(SHOW_MODE_GAME);
  StepUntil(*task, {TASK_WAIT_COMMAND});
  // Changed after MakeTask stored 2012.01.01.0000.0000, so the file shows that the version is
  // looked up at the install and not when the task is made.
  m_startup.SetGameVersion("2020.02.02.0000.0000");
  task->StartGameInstall();
  task->Step();
  task->Step();
  EXPECT_EQ(m_root.Read("game/orvyngame.ver"), "2020.02.02.0000.0000");
  EXPECT_EQ(m_host.ReportTypes().back(), UPDATER_LINK_DONE);
}

TEST_F(UpdaterTaskTest, AFailedInstallReportsItsOwnCodesOnceEachTime) {
  auto task = MakeTask(SHOW_MODE_GAME);
  StepUntil(*task, {TASK_WAIT_COMMAND});
  // One run for each round. The second fails at its first poll with a code of its own, which shows
  // whether codes from the first round are carried over.
  m_backend.Script({{{3, 2}, {20700, 20701}, 1}, {{2}, {20800}, 1}});
  for (int round = 0; round < 2; ++round) {
    m_root.Write("downloads/GamePatchInstall.list", V2List("D1.patch", "orvyngame.ver"));
    foundation::ErrorCodeStack::Push(11111);  // a stale code the install must not carry
    task->StartGameInstall();
    EXPECT_EQ(StepUntil(*task, {TASK_GAME_INSTALL_FAILED}), TASK_GAME_INSTALL_FAILED);
    task->Step();
    EXPECT_EQ(task->GetTaskState(), TASK_WAIT_COMMAND);
    InstallErrorRecord error = LastError();
    if (round == 0)
      EXPECT_EQ(error.codes, (std::vector<int32_t>{20701, 20700}));
    else
      EXPECT_EQ(error.codes, (std::vector<int32_t>{20800}));
    EXPECT_EQ(error.detail, "install detail");
  }
  // A failed install keeps its list, so the same install can be asked for again.
  EXPECT_TRUE(m_root.Exists("downloads/GamePatchInstall.list"));
}

TEST_F(UpdaterTaskTest, AVersionFileThatCannotBeWrittenReports30207Once) {
  // With a plain file named arcpack in the way, the folder arcpack/ex1 cannot be created, and the
  // version write fails although the install itself succeeded.
  m_root.Write("game/arcpack", "a file where the folder should be");
  m_root.Write("downloads/GamePatchInstall.list", V2List("D1.patch", "arcpack/ex1/ex1.ver"));
  auto task = MakeTask(SHOW_MODE_GAME);
  StepUntil(*task, {TASK_WAIT_COMMAND});
  task->StartGameInstall();
  StepUntil(*task, {TASK_GAME_INSTALL_FAILED});
  task->Step();
  InstallErrorRecord error = LastError();
  ASSERT_FALSE(error.codes.empty());
  EXPECT_EQ(error.codes.front(), ERR_UPDATER_GAME_VERSION_WRITE);
  // The same failure must not be added a second time on its way to the report.
  EXPECT_EQ(std::count(error.codes.begin(), error.codes.end(), ERR_UPDATER_GAME_VERSION_WRITE), 1);
}

// The code has to appear somewhere in the box and in the report, while boxText is both the box's
// text and the newest code reported.
struct GameListCase {
  const char* name;
  std::string list;
  int code;
  int boxText;
};

// A failed install brings the task back to waiting, but a list it cannot read ends it: one box, an
// error report to the caller, and Step returns false.
TEST_F(UpdaterTaskTest, AnUnreadableGameListEndsTheUpdater) {
  const std::vector<GameListCase> cases = {
      {"missing field", "patch_list_version=2\n\"ver_name=1\"\n", ERR_UPDATER_LIST_FIELD,
       ERR_MSG_UPDATE_FAILED_LIST},
      {"version 3", "patch_list_version=3\n/x\n", ERR_UPDATER_LIST_VERSION,
       ERR_MSG_UPDATE_FAILED_LIST},
      {"no list", "", ERR_MSG_FILE_ACCESS, ERR_MSG_FILE_ACCESS},
  };
  for (const GameListCase& c : cases) {
    // These failures may leave the list on disk, and the last case needs it gone.
    std::filesystem::remove(testsupport::Utf8Path(m_root / "downloads/GamePatchInstall.list"));
    if (!c.list.empty())
      m_root.Write("downloads/GamePatchInstall.list", c.list);
    m_host.boxes.clear();
    m_host.reports.clear();
    auto task = MakeTask(SHOW_MODE_GAME);
    StepUntil(*task, {TASK_WAIT_COMMAND});
    task->StartGameInstall();
    EXPECT_EQ(StepUntil(*task, {TASK_FAILED}), TASK_FAILED) << c.name;
    ASSERT_EQ(m_host.boxes.size(), 1u) << c.name;
    EXPECT_EQ(m_host.boxes[0].textId, c.boxText) << c.name;
    EXPECT_NE(std::find(m_host.boxes[0].codes.begin(), m_host.boxes[0].codes.end(), c.code),
              m_host.boxes[0].codes.end())
        << c.name;
    // False tells the loop that drives the task to stop.
    EXPECT_FALSE(task->Step()) << c.name;
    EXPECT_EQ(m_host.ReportTypes().back(), UPDATER_LINK_ERROR) << c.name;
    const std::vector<int32_t> reported = LastError().codes;
    EXPECT_EQ(reported.front(), c.boxText) << c.name;  // newest first
    EXPECT_NE(std::find(reported.begin(), reported.end(), c.code), reported.end()) << c.name;
  }
}

TEST_F(UpdaterTaskTest, ACancelledInstallReportsCancelledAndKeepsItsFiles) {
  m_root.Write("downloads/D1.patch", "patch");
  m_root.Write("downloads/GamePatchInstall.list", V2List("D1.patch", "orvyngame.ver"));
  // The script answers 5 at its third poll by itself. The fake ignores cancels counted before a
  // run starts, so the outcome does not depend on when the start happens relative to the requests
  // below.
  m_backend.Script({{{3, 3, 5}, {}, 1}});
  auto task = MakeTask(SHOW_MODE_GAME);
  StepUntil(*task, {TASK_WAIT_COMMAND});
  task->StartGameInstall();
  task->RequestCancel();
  task->RequestCancel();  // once only
  EXPECT_EQ(m_backend.cancelRequests.load(), 1);
  EXPECT_EQ(StepUntil(*task, {TASK_CANCELLED}), TASK_CANCELLED);
  // The request is used up once the cancelled state is reached, so it cannot cancel a later
  // install.
  EXPECT_FALSE(task->IsCancelRequested());
  task->Step();
  EXPECT_EQ(task->GetTaskState(), TASK_WAIT_COMMAND);
  EXPECT_EQ(m_host.ReportTypes().back(), UPDATER_LINK_CANCELLED);
  EXPECT_TRUE(m_root.Exists("downloads/D1.patch"));
  EXPECT_TRUE(m_root.Exists("downloads/GamePatchInstall.list"));
}

TEST_F(UpdaterTaskTest, ACancelAfterTheInstallEndedIsForgottenByTheNextCommand) {
  m_root.Write("downloads/D1.patch", "patch");
  m_root.Write("downloads/GamePatchInstall.list", V2List("D1.patch", "orvyngame.ver"));
  auto task = MakeTask(SHOW_MODE_GAME);
  StepUntil(*task, {TASK_WAIT_COMMAND});
  task->StartGameInstall();
  // The task is already waiting for a command, so asking StepUntil for that state directly would
  // return without a step. Passing through the install state first makes sure the install really
  // ran.
  StepUntil(*task, {TASK_INSTALL_GAME});
  StepUntil(*task, {TASK_WAIT_COMMAND});
  ASSERT_EQ(m_host.ReportTypes().back(), UPDATER_LINK_DONE);
  task->RequestCancel();  // too late: nothing runs
  const int clears = m_backend.cancelClears.load();
  task->StartGameInstall();
  // The command itself clears the old cancel, in the backend and in the task, before any further
  // step is made.
  EXPECT_EQ(m_backend.cancelClears.load(), clears + 1);
  EXPECT_FALSE(task->IsCancelRequested());
  task->RequestCancel();  // a cancel of the new install is heard again
  // One for the late cancel and one for this one. If the first request still counted as pending,
  // the second would be swallowed as a repeat and the count would stay at 1.
  EXPECT_EQ(m_backend.cancelRequests.load(), 2);
}

TEST_F(UpdaterTaskTest, ACommandThatArrivesAsAnInstallEndsIsNotLost) {
  m_root.Write("downloads/GamePatchInstall.list", V2List("D1.patch", "orvyngame.ver"));
  auto task = MakeTask(SHOW_MODE_GAME);
  StepUntil(*task, {TASK_WAIT_COMMAND});
  bool once = true;
  m_backend.onPoll = [&] {
    // The hook runs at every poll, so without the flag each poll would leave another command and
    // the task would not come to rest.
    if (once)
      task->StartGameInstall();
    once = false;
  };
  task->StartGameInstall();
  task->Step();
  // This step ends the first install. The command given in the middle of it must not be wiped when
  // the task goes back to waiting.
  task->Step();
  EXPECT_EQ(task->GetTaskState(), TASK_WAIT_COMMAND);
  task->Step();  // the second command is still there: no wait
  EXPECT_EQ(task->GetTaskState(), TASK_INSTALL_GAME);
}

TEST_F(UpdaterTaskTest, BootModeHoldsTheNextProgramWhileTheCloseQuestionIsOpen) {
  m_root.Write("downloads/LauncherPatchInstall.list", "");
  auto task = MakeTask(SHOW_MODE_BOOT);
  // Set before the first step, so the task cannot pass the start of the next program before the
  // hold applies.
  task->SetHold(true);
  StepUntil(*task, {TASK_START_NEXT_PROGRAM});
  // A held task stays in its state however often it is stepped; it neither starts the program nor
  // gives up.
  for (int i = 0; i < 30; ++i)
    task->Step();
  EXPECT_EQ(task->GetTaskState(), TASK_START_NEXT_PROGRAM);
  EXPECT_TRUE(m_host.started.empty());
  // Answered yes: cancelled, so the boot program is not started.
  task->RequestCancel();
  // The cancel comes before the release. On a task running in its own thread, the other order
  // would leave a moment in which it could start the program.
  task->SetHold(false);
  EXPECT_EQ(StepUntil(*task, {TASK_FINISHED}), TASK_FINISHED);
  EXPECT_TRUE(m_host.started.empty());
}

// Repeated requests do not add up: four calls reach the host as one change down and one change
// back, and the marker goes to -1 and returns to 0.
TEST_F(UpdaterTaskTest, PriorityFollowsTheRequests) {
  auto task = MakeTask(SHOW_MODE_GAME);
  task->LowerPriority();
  task->LowerPriority();
  EXPECT_EQ(task->GetPriorityMarker(), -1);
  task->RestorePriority();
  task->RestorePriority();
  EXPECT_EQ(task->GetPriorityMarker(), 0);
  EXPECT_EQ(m_host.priorities, (std::vector<bool>{true, false}));
}

// ---- on the task's own thread -----------------------------------------------------------------

template <typename F>
bool WaitFor(F condition) {
  // Gives up after 2000 pauses of 5 ms, about ten seconds. The condition runs on the test's thread
  // while the task works on another, so it should read only atomics or values behind a lock.
  for (int i = 0; i < 2000 && !condition(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return condition();
}

TEST_F(UpdaterTaskTest, StopEndsATaskThatWaitsForACommand) {
  auto task = MakeTask(SHOW_MODE_GAME);
  ASSERT_TRUE(task->Start());
  // Makes sure that Stop meets a task that is waiting, not one that is still setting itself up.
  ASSERT_TRUE(WaitFor([&] { return task->GetTaskState() == TASK_WAIT_COMMAND; }));
  task->Stop();
  EXPECT_EQ(task->GetTaskState(), TASK_FINISHED);
  // The state can read finished before the thread is through, so the end of the loop is waited for
  // separately. Only then is the count of close messages settled.
  ASSERT_TRUE(WaitFor([&] { return task->IsFinished(); }));
  EXPECT_EQ(m_host.closes.load(), 1);
}

TEST_F(UpdaterTaskTest, StopDuringAnInstallCancelsItAndWaitsForIt) {
  m_root.Write("downloads/GamePatchInstall.list", V2List("D1.patch", "orvyngame.ver"));
  FakeInstallBackend::Run endless;
  // A single entry repeats without end, so nothing but a cancel can finish this run.
  endless.polls = {3};
  m_backend.Script({endless});
  std::atomic<bool> polled{false};
  m_backend.onPoll = [&] { polled = true; };
  auto task = MakeTask(SHOW_MODE_GAME);
  ASSERT_TRUE(task->Start());
  ASSERT_TRUE(WaitFor([&] { return task->GetTaskState() == TASK_WAIT_COMMAND; }));
  task->StartGameInstall();
  // The run must have started before Stop asks for its cancel. The fake notes the cancel count at
  // the start, so a cancel that came earlier would not count and the polls would answer 3 for
  // good.
  ASSERT_TRUE(WaitFor([&] { return polled.load(); }));
  task->Stop();  // the fake ends a run as cancelled once a cancel was asked for
  EXPECT_EQ(task->GetTaskState(), TASK_FINISHED);
  ASSERT_TRUE(WaitFor([&] { return task->IsFinished(); }));
  EXPECT_EQ(m_host.closes.load(), 1);
}

TEST_F(UpdaterTaskTest, StopWhileABoxIsOpenReturnsAndTheTaskEndsAfterTheBox) {
  // Both flags are declared before the task, so they still exist while its thread is inside the
  // hook.
  std::atomic<bool> boxOpen{false};
  std::atomic<bool> release{false};
  m_host.onBox = [&] {
    boxOpen = true;
    // Plays a box that the user has not answered: the task's thread stays inside ShowErrorBox
    // until the test lets it go.
    while (!release.load())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
  auto task = MakeTask(SHOW_MODE_BOOT);  // no list: the task asks for a box
  ASSERT_TRUE(task->Start());
  ASSERT_TRUE(WaitFor([&] { return boxOpen.load(); }));
  task->Stop();  // must return although the task waits for the box
  EXPECT_EQ(task->GetTaskState(), TASK_FINISHED);
  // The thread can leave the box only now. Stop has returned already, so the wait below covers the
  // rest of the loop.
  release = true;
  ASSERT_TRUE(WaitFor([&] { return task->IsFinished(); }));
  EXPECT_EQ(m_host.closes.load(), 1);
  EXPECT_TRUE(m_host.started.empty());
}

TEST_F(UpdaterTaskTest, DestroyingTheTaskEndsItsThread) {
  auto task = MakeTask(SHOW_MODE_GAME);
  ASSERT_TRUE(task->Start());
  ASSERT_TRUE(WaitFor([&] { return task->GetTaskState() == TASK_WAIT_COMMAND; }));
  // The thread is waiting for a command that will not come, so the destructor has to wake and end
  // it without a Stop from the test.
  task.reset();  // must not hang
  SUCCEED();
}

TEST(NextProgramCommandLine, QuotesBothTextsForTheSplitter) {
  EXPECT_EQ(BuildNextProgramCommandLine(u"/b/orvynboot.exe", u"/u/p", false),
            u"\"/b/orvynboot.exe\" -userpath=\"/u/p\"");
  EXPECT_EQ(BuildNextProgramCommandLine(u"C:\\b\\x.exe", u"C:\\u\\", true),
            u"\"C:\\b\\x.exe\" -issteam -userpath=\"C:\\u\\\\\"");
}

}  // namespace
}  // namespace orvyn::updater
