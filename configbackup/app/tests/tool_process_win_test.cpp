// orvynconfig as a Windows program, its buttons pressed as a player would and its pickers and
// boxes answered from a script: a backup and a restore round-trip through the tool, a damaged
// archive is reported with code 5 and the tool stays open, and a second start ends with -1.
#include "platform/dialogs/win32_dialogs_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "configbackup/tool/backup_dialog.h"
#include "configbackup/tool/config_backup_tool.h"
#include "platform/core/utf8_wide_win.h"
#include "platform/dialogs/dialog_log.h"
#include "platform/process/process.h"
#include "platform/ui/messages.h"
#include "sysinfo/testing/fixture_tree.h"
#include "testsupport/scoped_env.h"
#include "testsupport/wait_until.h"

namespace orvyn::configbackup {
namespace {

constexpr uint32_t kBoundMs = 30000;
const std::string kUserFolder = "documents/My Games/HALCYON - Tidewake";

// Looks every 50 ms and gives up after kBoundMs, so a condition that comes true early costs little
// time and one that never does ends the wait with false.
bool WaitFor(const std::function<bool()>& done) {
  return testsupport::WaitUntil(done, std::chrono::milliseconds(kBoundMs),
                                std::chrono::milliseconds(50));
}

// The user's Documents folder as the system's shell folders name it, pointed at a folder of the
// test while the object lives. Programs read it anew on every call, so the tool the test starts
// finds it there.
class ScopedDocumentsFolder {
 public:
  // Saves the present value first and only then writes the new one, so that the destructor can put
  // the old one back. IsSet tells whether the write worked.
  explicit ScopedDocumentsFolder(const std::string& folder) {
    // The one handle serves both the saving and the writing, hence both rights.
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                        &m_key) != ERROR_SUCCESS) {
      // A null key tells the destructor that nothing was changed and nothing is open.
      m_key = nullptr;
      return;
    }
    DWORD size = 0;
    // The first call passes no buffer and only learns type and size; the second fetches the bytes.
    // When there is no value, m_hadValue stays false.
    if (::RegQueryValueExW(m_key, kDocuments, nullptr, &m_type, nullptr, &size) == ERROR_SUCCESS) {
      m_previous.resize(size);
      m_hadValue = ::RegQueryValueExW(m_key, kDocuments, nullptr, &m_type, m_previous.data(),
                                      &size) == ERROR_SUCCESS;
    }
    const std::wstring path = platform::WideFromUtf8(folder);
    // The registry counts bytes, and a string's terminator belongs to its data: a path of 20
    // characters is written as (20 + 1) * 2 = 42 bytes.
    m_set =
        ::RegSetValueExW(m_key, kDocuments, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                         static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }
  ~ScopedDocumentsFolder() {
    if (m_key == nullptr)
      return;
    // The old bytes go back under their old type. Shell folder values are often REG_EXPAND_SZ with
    // a variable such as %USERPROFILE% in them, which would no longer be expanded if written back
    // as REG_SZ. A value that was not there before is deleted.
    if (m_hadValue) {
      ::RegSetValueExW(m_key, kDocuments, 0, m_type, m_previous.data(),
                       static_cast<DWORD>(m_previous.size()));
    } else {
      ::RegDeleteValueW(m_key, kDocuments);
    }
    ::RegCloseKey(m_key);
  }
  // A copy would restore the value and close the same key a second time.
  ScopedDocumentsFolder(const ScopedDocumentsFolder&) = delete;
  ScopedDocumentsFolder& operator=(const ScopedDocumentsFolder&) = delete;

  bool IsSet() const { return m_set; }

 private:
  static constexpr const wchar_t* kShellFolders =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  // The registry's own name for the Documents folder.
  static constexpr const wchar_t* kDocuments = L"Personal";
  HKEY m_key = nullptr;
  DWORD m_type = REG_SZ;
  std::vector<BYTE> m_previous;
  bool m_hadValue = false;
  bool m_set = false;
};

std::wstring ClassOf(HWND window) {
  // A window class name has at most 256 characters, plus the terminator. The array starts as
  // zeros, so a failed call yields an empty string.
  wchar_t name[257] = {};
  ::GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return name;
}

// Carried through EnumWindows as its LPARAM: process is what to look for, found is the answer.
struct DialogSearch {
  DWORD process;
  HWND found;
};

BOOL CALLBACK FindShownDialog(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<DialogSearch*>(data);
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  // #32770 is the class Windows gives its dialog boxes. Other programs show such windows too, so
  // the process must match as well, and a dialog that is not yet visible is passed over.
  if (process == search->process && ::IsWindowVisible(window) && ClassOf(window) == L"#32770") {
    search->found = window;
    // FALSE ends the enumeration, so the first match is the one kept.
    return FALSE;
  }
  return TRUE;
}

// The process's shown dialog, null when it has none (yet).
HWND ToolDialog(const platform::Process& process) {
  // found starts as null and stays so when no window matches. EnumWindows also returns FALSE when
  // the callback stops it, so its own result says nothing here.
  DialogSearch search{static_cast<DWORD>(process.Id()), nullptr};
  ::EnumWindows(FindShownDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Waits until the process shows its dialog and answers the dialog's caption.
std::optional<std::string> ShownDialogTitle(const platform::Process& process) {
  HWND dialog = nullptr;
  // The lambda stores the handle it found, so after a successful wait dialog is the window of the
  // last look.
  if (!WaitFor([&] { return (dialog = ToolDialog(process)) != nullptr; }))
    return std::nullopt;
  // Holds 511 characters and the terminator; a longer caption would be cut.
  wchar_t title[512] = {};
  ::GetWindowTextW(dialog, title, static_cast<int>(std::size(title)));
  return platform::Utf8FromWide(title);
}

// What the button sends its dialog when it is clicked.
void PressButton(const platform::Process& process, int32_t id) {
  // Looked up anew for each press, without waiting, so the dialog must already be shown. The click
  // is posted, not sent: this returns before the tool has acted on it, and the caller has to wait
  // for the exit or the log.
  const HWND dialog = ToolDialog(process);
  // A fatal check leaves only this function; the calling test goes on to its next line.
  ASSERT_NE(dialog, nullptr) << "no dialog of process " << process.Id();
  ::PostMessageW(dialog, platform::WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// Every test runs the real program in a folder tree of its own. Start hands over the answers, the
// helpers above find the dialog and click in it, and Log and Ended show what came of it.
class ToolProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_tree.MakeFolder("locks");
    m_tree.MakeFolder("backups");
    m_tree.MakeFolder("documents");
    m_documents.emplace(m_tree.Path("documents"));
    // The test body does not run if this fails, so the tool is never started against the user's
    // real Documents folder.
    ASSERT_TRUE(m_documents->IsSet());
  }

  // Each test takes its own language, as on Linux.
  void SetLanguage(char digit) {
    m_tree.Write(kUserFolder + "/ORVYN_BOOT.cfg", std::string("Language\t") + digit + "\r\n");
  }

  // A tool still running when the test ends (it failed) is ended, never left behind.
  void TearDown() override {
    for (platform::ProcessStart& started : m_processes) {
      // Wait(0) does not block; an empty result means the process is still running.
      if (started.Started() && !started.process.Wait(0)) {
        started.process.Kill();
        started.process.Wait(kBoundMs);
      }
    }
  }

  platform::ProcessStart& Start(const std::vector<std::string>& script) {
    std::string text;
    for (const std::string& line : script)
      text += line + "\n";
    // Numbered from 1 by the increment in this line; the two lines below and Log() use the same
    // number, so each start has its own script and log.
    m_tree.Write("script-" + std::to_string(++m_starts), text);
    m_script.emplace("ORVYN_BOX_SCRIPT", m_tree.Path("script-" + std::to_string(m_starts)));
    m_log.emplace("ORVYN_BOX_LOG", m_tree.Path("log-" + std::to_string(m_starts)));
    // Comes after the two variables are set, as the tool receives them with its environment at the
    // start.
    m_processes.push_back(platform::StartProcess({ORVYNCONFIG_PATH}));
    return m_processes.back();
  }

  std::vector<platform::DialogLogEntry> Log() const {
    return platform::ReadDialogLog(m_tree.Path("log-" + std::to_string(m_starts)));
  }

  // Empty if the tool outlasts the bound, which then matches no expected status.
  static std::optional<int> Ended(platform::ProcessStart& started) {
    return started.process.Wait(kBoundMs);
  }

  // Must stay the first member: m_locks takes a path from it while being built, and the Documents
  // value is put back before the tree goes.
  sysinfo::testing::FixtureTree m_tree;
  testsupport::ScopedEnv m_locks{"ORVYN_LOCK_DIR", m_tree.Path("locks")};
  std::optional<ScopedDocumentsFolder> m_documents;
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
  ASSERT_EQ(ShownDialogTitle(backup.process), title) << "the dialog did not appear";
  PressButton(backup.process, IDC_BACKUP);
  // A successful backup closes the tool by itself; no cancel is posted.
  EXPECT_EQ(Ended(backup), 0);
  const std::string archive = m_tree.Path("backups/mine.fea");
  std::vector<platform::DialogLogEntry> log = Log();
  // Picker, question and result, in the order of the script's three answers.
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
      std::filesystem::u8path(m_tree.Path(kUserFolder + "/ORVYN_CHR00000000000000A1/HOTBAR.DAT")));
  std::filesystem::remove_all(
      std::filesystem::u8path(m_tree.Path(kUserFolder + "/ORVYN_CHR00000000000000B2")));

  platform::ProcessStart& restore = Start({"file " + archive, "ok", "ok"});
  ASSERT_TRUE(restore.Started());
  ASSERT_EQ(ShownDialogTitle(restore.process), title);
  PressButton(restore.process, IDC_RESTORE);
  EXPECT_EQ(Ended(restore), 0);
  log = Log();
  // Three again, not six, because the second start writes to log-2.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].pickerKind, platform::FilePickerKind::Open);
  EXPECT_EQ(log[2].text, "Settings successfully restored.\nDirectory: " + archive);
  // Never changed by the test since SetLanguage, so it must read the same after the round trip.
  EXPECT_EQ(m_tree.Read(kUserFolder + "/ORVYN_BOOT.cfg"), "Language\t1\r\n");
  EXPECT_EQ(m_tree.Read(kUserFolder + "/VEVOROZA.dat"), "common settings");
  EXPECT_EQ(m_tree.Read(kUserFolder + "/ORVYN_CHR00000000000000A1/HOTBAR.DAT"), "hotbar settings");
  EXPECT_EQ(m_tree.Read(kUserFolder + "/ORVYN_CHR00000000000000B2/CHAT.DAT"),
            std::string(70000, 'c'));
  EXPECT_EQ(m_tree.Read(kUserFolder + "/ORVYN.cfg").back(), '\0');
}

TEST_F(ToolProcessTest, ADamagedArchiveIsReportedAndTheToolStaysOpen) {
  const std::string title = "HALCYON UI-Backup-Tool";
  SetLanguage('2');
  m_tree.Write("backups/damaged.fea", "not an archive at all");
  platform::ProcessStart& tool = Start({"file " + m_tree.Path("backups/damaged.fea"), "ok", "ok"});
  ASSERT_TRUE(tool.Started());
  ASSERT_EQ(ShownDialogTitle(tool.process), title);
  PressButton(tool.process, IDC_RESTORE);
  // Waits on the log rather than on the exit, since the tool keeps its dialog open after the
  // error.
  ASSERT_TRUE(WaitFor([&] { return Log().size() == 3; }));
  const std::vector<platform::DialogLogEntry> log = Log();
  EXPECT_EQ(log[2].text, "Backup-Datei ist beschädigt. [5]");
  EXPECT_EQ(log[2].caption, "Fehler");
  EXPECT_EQ(log[2].textId, 552);
  EXPECT_EQ(log[2].captionId, 502);
  EXPECT_FALSE(tool.process.Wait(300));
  // The failed restore must leave the existing settings as they were.
  EXPECT_EQ(m_tree.Read(kUserFolder + "/ORVYN_BOOT.cfg"), "Language\t2\r\n");

  PressButton(tool.process, IDCANCEL);
  EXPECT_EQ(Ended(tool), 0);
}

TEST_F(ToolProcessTest, ASecondStartEndsWithMinusOne) {
  const std::string title = "Outil de sauvegarde de l'interface HALCYON";
  SetLanguage('3');
  platform::ProcessStart& first = Start({});
  ASSERT_TRUE(first.Started());
  // Makes sure the first tool is up before the second is started.
  ASSERT_EQ(ShownDialogTitle(first.process), title);
  platform::ProcessStart& second = Start({});
  ASSERT_TRUE(second.Started());
  // Windows hands back the full exit code, so the constant is compared as it is.
  EXPECT_EQ(Ended(second), TOOL_EXIT_NOT_STARTED);
  // Being refused a second start must not have ended the first tool.
  EXPECT_FALSE(first.process.Wait(0));
  PressButton(first.process, IDCANCEL);
  EXPECT_EQ(Ended(first), 0);
}

}  // namespace
}  // namespace orvyn::configbackup
