// orvynconfig as a real process on the desktop, its buttons pressed as a player would and its
// pickers and boxes answered from a script: a backup and a restore round-trip through the tool,
// a damaged archive is reported with code 5 and the tool stays open, and a second start ends with
// -1.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "configbackup/app/tests/tool_desktop.h"
#include "configbackup/tool/config_backup_tool.h"
#include "platform/dialogs/dialog_log.h"
#include "platform/process/process.h"
#include "sysinfo/testing/fixture_tree.h"
#include "testsupport/scoped_env.h"
#include "testsupport/utf8_path.h"
#include "testsupport/wait_until.h"

namespace orvyn::configbackup {
namespace {

using testing::kToolBoundMs;
using testing::PressToolButton;
using testing::ShownToolTitle;
using testing::ToolButton;

const std::string kUserFolder = "documents/My Games/HALCYON - Tidewake";

// Each test sets the language and files, calls Start with the scripted answers, waits for the
// title with ShownToolTitle, presses a button, then checks the exit status, the log and the files.
// The title wait must come before the press, because a button can only be pressed in a window that
// is already shown.
class ToolProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here leaves m_desktop empty and m_processes without entries, so TearDown, which still
    // runs, has nothing to end.
    if (const std::optional<std::string> why = testing::ToolDesktop::Unavailable())
      GTEST_SKIP() << *why;
    m_tree.MakeFolder("locks");
    m_tree.MakeFolder("backups");
    m_tree.MakeFolder("documents");
    m_desktop.emplace(m_tree.Path("documents"));
    // A fatal failure in SetUp keeps the test body from running. Without the redirected folder the
    // tool would look in the user's own Documents instead of the test's tree.
    ASSERT_TRUE(m_desktop->IsSet());
  }

  // Each test takes its own language, so windows of tests running beside it never carry its
  // title.
  void SetLanguage(char digit) {
    m_tree.Write(kUserFolder + "/ORVYN_BOOT.cfg", std::string("Language\t") + digit + "\r\n");
  }

  // A tool still running when the test ends (it failed) is ended, never left behind.
  void TearDown() override {
    for (platform::ProcessStart& started : m_processes) {
      // Wait(0) only looks. What counts is whether there is a status, not its value, so a tool
      // that ended with 0 is not taken for a running one.
      if (started.Started() && !started.process.Wait(0)) {
        started.process.Kill();
        // The killed process is waited for so that it is gone before the members, the folder tree
        // among them, are destroyed.
        started.process.Wait(kToolBoundMs);
      }
    }
  }

  platform::ProcessStart& Start(const std::vector<std::string>& script) {
    std::string text;
    for (const std::string& line : script)
      text += line + "\n";
    // The counter goes up before its first use, so the first start gets script-1 and log-1, the
    // second script-2 and log-2. Log() uses the same counter and therefore reads the log of the
    // latest start only.
    m_tree.Write("script-" + std::to_string(++m_starts), text);
    // Both variables must be set before StartProcess, since the tool gets its environment when it
    // starts.
    m_script.emplace("ORVYN_BOX_SCRIPT", m_tree.Path("script-" + std::to_string(m_starts)));
    m_log.emplace("ORVYN_BOX_LOG", m_tree.Path("log-" + std::to_string(m_starts)));
    m_processes.push_back(platform::StartProcess({ORVYNCONFIG_PATH}));
    return m_processes.back();
  }

  std::vector<platform::DialogLogEntry> Log() const {
    return platform::ReadDialogLog(m_tree.Path("log-" + std::to_string(m_starts)));
  }

  // Empty when the tool has not ended within the bound. An empty optional equals no status, so a
  // comparison with 0 fails then too.
  static std::optional<int> Ended(platform::ProcessStart& started) {
    return started.process.Wait(kToolBoundMs);
  }

  // Declared first because the initializer of m_locks already asks it for a path, and so destroyed
  // last, after everything that refers to its folders.
  sysinfo::testing::FixtureTree m_tree;
  testsupport::ScopedEnv m_locks{"ORVYN_LOCK_DIR", m_tree.Path("locks")};
  // Filled in SetUp, once the documents folder it points to has been made.
  std::optional<testing::ToolDesktop> m_desktop;
  std::optional<testsupport::ScopedEnv> m_script;
  std::optional<testsupport::ScopedEnv> m_log;
  int m_starts = 0;
  std::list<platform::ProcessStart> m_processes;  // kept in place: tests hold references
};

TEST_F(ToolProcessTest, ABackupAndARestoreRoundTripThroughTheTool) {
  const std::string title = "HALCYON UI Backup Tool";
  SetLanguage('1');
  m_tree.Write(kUserFolder + "/VEVOROZA.dat", "common settings");
  m_tree.Write(kUserFolder + "/ORVYN_CHR00000000000000A1/HOTBAR.DAT", "hotbar settings");
  m_tree.Write(kUserFolder + "/ORVYN_CHR00000000000000B2/CHAT.DAT", std::string(70000, 'c'));

  // The chosen name gets the archive's extension.
  platform::ProcessStart& backup = Start({"file " + m_tree.Path("backups/mine"), "ok", "ok"});
  ASSERT_TRUE(backup.Started());
  ASSERT_EQ(ShownToolTitle(backup.process), title) << "the window did not appear";
  PressToolButton(backup.process, ToolButton::Backup);
  EXPECT_EQ(Ended(backup), 0);
  const std::string archive = m_tree.Path("backups/mine.fea");
  std::vector<platform::DialogLogEntry> log = Log();
  // One entry for each line of the script: the picker, the question, the result. The check is
  // fatal because the entries are indexed below.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_FALSE(log[0].isBox);
  EXPECT_EQ(log[0].pickerKind, platform::FilePickerKind::Save);
  EXPECT_EQ(log[0].presetName, "ORVYNconf.fea");
  EXPECT_EQ(log[0].title, "Select a folder to store your backup file.");
  EXPECT_EQ(log[1].text, "Back up settings?\nDirectory: " + archive);
  EXPECT_EQ(log[1].textId, 211);
  EXPECT_EQ(log[2].text, "Backup successful.\nDirectory: " + archive);
  EXPECT_EQ(log[2].captionId, 241);

  // Everything changes or goes away after the backup.
  m_tree.Write(kUserFolder + "/VEVOROZA.dat", "changed since");
  std::filesystem::remove(
      testsupport::Utf8Path(m_tree.Path(kUserFolder + "/ORVYN_CHR00000000000000A1/HOTBAR.DAT")));
  std::filesystem::remove_all(
      testsupport::Utf8Path(m_tree.Path(kUserFolder + "/ORVYN_CHR00000000000000B2")));

  // The tool ended after the backup, so the restore needs a process of its own. It gets the full
  // archive name, extension included.
  platform::ProcessStart& restore = Start({"file " + archive, "ok", "ok"});
  ASSERT_TRUE(restore.Started());
  ASSERT_EQ(ShownToolTitle(restore.process), title);
  PressToolButton(restore.process, ToolButton::Restore);
  EXPECT_EQ(Ended(restore), 0);
  log = Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].pickerKind, platform::FilePickerKind::Open);
  EXPECT_EQ(log[2].text, "Settings successfully restored.\nDirectory: " + archive);
  EXPECT_EQ(m_tree.Read(kUserFolder + "/ORVYN_BOOT.cfg"), "Language\t1\r\n");
  EXPECT_EQ(m_tree.Read(kUserFolder + "/VEVOROZA.dat"), "common settings");
  EXPECT_EQ(m_tree.Read(kUserFolder + "/ORVYN_CHR00000000000000A1/HOTBAR.DAT"), "hotbar settings");
  // The whole folder was removed, so the restore has to make it again as well as fill it.
  EXPECT_EQ(m_tree.Read(kUserFolder + "/ORVYN_CHR00000000000000B2/CHAT.DAT"),
            std::string(70000, 'c'));
  // The test never writes ORVYN.cfg itself; it is there through the tool, and its last byte must
  // be a zero.
  EXPECT_EQ(m_tree.Read(kUserFolder + "/ORVYN.cfg").back(), '\0');
}

TEST_F(ToolProcessTest, ADamagedArchiveIsReportedAndTheToolStaysOpen) {
  const std::string title = "HALCYON UI-Backup-Tool";
  SetLanguage('2');
  m_tree.Write("backups/damaged.fea", "not an archive at all");
  platform::ProcessStart& tool = Start({"file " + m_tree.Path("backups/damaged.fea"), "ok", "ok"});
  ASSERT_TRUE(tool.Started());
  ASSERT_EQ(ShownToolTitle(tool.process), title);
  PressToolButton(tool.process, ToolButton::Restore);
  // The tool stays open after the error, so there is no exit to wait for. The log is read anew on
  // every poll until picker, question and error are all in it.
  ASSERT_TRUE(testsupport::WaitUntil([&] { return Log().size() == 3; },
                                     std::chrono::milliseconds(kToolBoundMs),
                                     std::chrono::milliseconds(50)));
  const std::vector<platform::DialogLogEntry> log = Log();
  EXPECT_EQ(log[2].text, "Backup-Datei ist beschädigt. [5]");
  EXPECT_EQ(log[2].caption, "Fehler");
  EXPECT_EQ(log[2].textId, 552);
  EXPECT_EQ(log[2].captionId, 502);
  // The tool gets 300 ms in which it could still end; a look without waiting might come just
  // before a late exit.
  EXPECT_FALSE(tool.process.Wait(300));
  EXPECT_EQ(m_tree.Read(kUserFolder + "/ORVYN_BOOT.cfg"), "Language\t2\r\n");

  PressToolButton(tool.process, ToolButton::Close);
  // The failed restore shows its code 5 in the box only; the exit status after Close is still 0.
  EXPECT_EQ(Ended(tool), 0);
}

// The first tool keeps running; the second reports that it did not start (255 as Linux reads -1).
TEST_F(ToolProcessTest, ASecondStartEndsWithMinusOne) {
  const std::string title = "Outil de sauvegarde de l'interface HALCYON";
  SetLanguage('3');
  platform::ProcessStart& first = Start({});
  ASSERT_TRUE(first.Started());
  // The first tool must be up before the second starts, or it would be open which of the two is
  // turned away.
  ASSERT_EQ(ShownToolTitle(first.process), title);
  platform::ProcessStart& second = Start({});
  ASSERT_TRUE(second.Started());
  // Platforms report a negative exit code differently: -1 stays -1 on Windows, while Linux keeps
  // the low eight bits, 255.
  EXPECT_EQ(Ended(second), testing::ReportedExitStatus(TOOL_EXIT_NOT_STARTED));
  EXPECT_FALSE(first.process.Wait(0));
  PressToolButton(first.process, ToolButton::Close);
  EXPECT_EQ(Ended(first), 0);
}

}  // namespace
}  // namespace orvyn::configbackup
