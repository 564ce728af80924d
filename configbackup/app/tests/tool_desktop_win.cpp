// The tool as a Windows program: its dialog found among the process's windows, its buttons
// clicked through the messages they send the dialog.
#include "platform/dialogs/win32_dialogs_api.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "configbackup/app/tests/tool_desktop.h"
#include "configbackup/tool/backup_dialog.h"
#include "platform/core/utf8_wide_win.h"
#include "platform/ui/messages.h"
#include "testsupport/wait_until.h"

namespace orvyn::configbackup::testing {

const uint32_t kToolBoundMs = 30000;

int ReportedExitStatus(int exitCode) {
  return exitCode;
}

// The user's Documents folder as the system's shell folders name it, pointed at a folder of the
// test while the object lives. Programs read it anew on every call, so the tool the test starts
// finds it there.
struct ToolDesktop::State {
  explicit State(const std::string& folder) {
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, kShellFolders, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                        &key) != ERROR_SUCCESS) {
      key = nullptr;
      return;
    }
    DWORD size = 0;
    if (::RegQueryValueExW(key, kDocuments, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
      previous.resize(size);
      hadValue = ::RegQueryValueExW(key, kDocuments, nullptr, &type, previous.data(), &size) ==
                 ERROR_SUCCESS;
    }
    const std::wstring path = platform::WideFromUtf8(folder);
    set =
        ::RegSetValueExW(key, kDocuments, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                         static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }
  ~State() {
    if (key == nullptr)
      return;
    if (hadValue)
      ::RegSetValueExW(key, kDocuments, 0, type, previous.data(),
                       static_cast<DWORD>(previous.size()));
    else
      ::RegDeleteValueW(key, kDocuments);
    ::RegCloseKey(key);
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  static constexpr const wchar_t* kShellFolders =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  static constexpr const wchar_t* kDocuments = L"Personal";
  HKEY key = nullptr;
  DWORD type = REG_SZ;
  std::vector<BYTE> previous;
  bool hadValue = false;
  bool set = false;
};

ToolDesktop::ToolDesktop(const std::string& documents)
    : m_state(std::make_unique<State>(documents)) {}

ToolDesktop::~ToolDesktop() = default;

std::optional<std::string> ToolDesktop::Unavailable() {
  return std::nullopt;
}

bool ToolDesktop::IsSet() const {
  return m_state->set;
}

namespace {

std::wstring ClassOf(HWND window) {
  wchar_t name[257] = {};
  ::GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return name;
}

struct DialogSearch {
  DWORD process;
  HWND found;
};

BOOL CALLBACK FindShownDialog(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<DialogSearch*>(data);
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  if (process == search->process && ::IsWindowVisible(window) && ClassOf(window) == L"#32770") {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// The process's shown dialog, null when it has none (yet).
HWND ToolDialog(const platform::Process& process) {
  DialogSearch search{static_cast<DWORD>(process.Id()), nullptr};
  ::EnumWindows(FindShownDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

int32_t ButtonId(ToolButton button) {
  switch (button) {
    case ToolButton::Backup:
      return IDC_BACKUP;
    case ToolButton::Restore:
      return IDC_RESTORE;
    case ToolButton::Close:
      return IDCANCEL;
  }
  return 0;
}

}  // namespace

std::optional<std::string> ShownToolTitle(const platform::Process& process) {
  HWND dialog = nullptr;
  if (!testsupport::WaitUntil([&] { return (dialog = ToolDialog(process)) != nullptr; },
                              std::chrono::milliseconds(kToolBoundMs),
                              std::chrono::milliseconds(50))) {
    return std::nullopt;
  }
  wchar_t title[512] = {};
  ::GetWindowTextW(dialog, title, static_cast<int>(std::size(title)));
  return platform::Utf8FromWide(title);
}

// What the button sends its dialog when it is clicked.
void PressToolButton(const platform::Process& process, ToolButton button) {
  const HWND dialog = ToolDialog(process);
  ASSERT_NE(dialog, nullptr) << "no dialog of process " << process.Id();
  const int32_t id = ButtonId(button);
  ::PostMessageW(dialog, platform::WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

}  // namespace orvyn::configbackup::testing
