#include "configbackup/app/win32_backup_dialog.h"

#include <vector>

#include "platform/core/utf16_win.h"
#include "platform/ui/hwnd.h"

namespace orvyn::configbackup {
namespace {

// The system's predefined control classes, by the atoms a dialog template names them with.
constexpr uint16_t kButtonClass = 0x0080;
constexpr uint16_t kStaticClass = 0x0082;
constexpr uint16_t kNoId = 0xFFFF;
constexpr DWORD kChild = platform::WS_CHILD | platform::WS_VISIBLE;

struct ControlRow {
  uint16_t id;
  uint16_t classAtom;
  DWORD style;
  int16_t x, y, width, height;  // dialog units
};

// Top to bottom; the group boxes without text are the separator lines. The texts come from the
// logic once the dialog exists.
constexpr ControlRow kControls[] = {
    {IDC_INFO_TOP, kStaticClass, SS_LEFT, 7, 7, 362, 31},
    {kNoId, kButtonClass, BS_GROUPBOX, 7, 36, 362, 9},
    {IDC_INFO_BACKUP, kStaticClass, SS_LEFT, 7, 48, 362, 32},
    {IDC_BACKUP, kButtonClass, BS_PUSHBUTTON | WS_TABSTOP, 143, 82, 89, 14},
    {kNoId, kButtonClass, BS_GROUPBOX, 7, 95, 362, 9},
    {IDC_INFO_RESTORE, kStaticClass, SS_LEFT, 7, 109, 362, 28},
    {IDC_NO_OVERWRITE_OLDER, kButtonClass, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 138, 362, 10},
    {IDC_RESTORE, kButtonClass, BS_PUSHBUTTON | WS_TABSTOP, 143, 149, 89, 14},
    {kNoId, kButtonClass, BS_GROUPBOX, 7, 162, 362, 9},
    {IDCANCEL, kButtonClass, BS_PUSHBUTTON | WS_TABSTOP, 156, 175, 62, 14},
};

constexpr int16_t kDialogWidth = 376;
constexpr int16_t kDialogHeight = 196;
constexpr uint16_t kFontPoints = 8;
constexpr char16_t kFontName[] = u"MS Shell Dlg";

// An in-memory dialog template: a run of 16-bit units, each record starting on a 32-bit bound.
class DialogTemplate {
 public:
  void Dword(DWORD value) {
    Word(static_cast<uint16_t>(value & 0xFFFF));
    Word(static_cast<uint16_t>(value >> 16));
  }
  void Word(uint16_t value) { m_units.push_back(value); }
  void Text(const char16_t* text) {
    for (; *text != u'\0'; ++text)
      Word(static_cast<uint16_t>(*text));
    Word(0);
  }
  void AlignToDword() {
    if (m_units.size() % 2 != 0)
      Word(0);
  }
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_units.data()); }

 private:
  std::vector<uint16_t> m_units;
};

DialogTemplate BuildTemplate() {
  DialogTemplate dialog;
  dialog.Dword(DS_MODALFRAME | DS_CENTER | DS_SETFONT | platform::WS_POPUP | platform::WS_CAPTION |
               platform::WS_SYSMENU);
  dialog.Dword(0);
  dialog.Word(static_cast<uint16_t>(std::size(kControls)));
  for (const int16_t value : {int16_t{0}, int16_t{0}, kDialogWidth, kDialogHeight})
    dialog.Word(static_cast<uint16_t>(value));
  dialog.Word(0);  // no menu
  dialog.Word(0);  // the system's dialog class
  dialog.Word(0);  // the caption comes from the logic
  dialog.Word(kFontPoints);
  dialog.Text(kFontName);
  for (const ControlRow& row : kControls) {
    dialog.AlignToDword();
    dialog.Dword(kChild | row.style);
    dialog.Dword(0);
    for (const int16_t value : {row.x, row.y, row.width, row.height})
      dialog.Word(static_cast<uint16_t>(value));
    dialog.Word(row.id);
    dialog.Word(0xFFFF);
    dialog.Word(row.classAtom);
    dialog.Word(0);  // no text
    dialog.Word(0);  // no creation data
  }
  return dialog;
}

}  // namespace

INT_PTR CALLBACK BackupDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<Win32BackupDialog*>(lParam);
    ::SetWindowLongPtrW(window, DWLP_USER, lParam);
    self->m_window = window;
    self->m_logic->OnInitDialog();
    // The system gives the focus to the first control that takes it: Backup.
    return TRUE;
  }
  auto* self = reinterpret_cast<Win32BackupDialog*>(::GetWindowLongPtrW(window, DWLP_USER));
  // The close box arrives as the Cancel command.
  if (self != nullptr && message == platform::WM_COMMAND)
    return self->m_logic->OnCommand(LOWORD(wParam)) ? TRUE : FALSE;
  return FALSE;
}

Win32BackupDialog::~Win32BackupDialog() {
  if (m_window != nullptr)
    ::DestroyWindow(m_window);
}

bool Win32BackupDialog::Create(BackupDialog& logic) {
  m_logic = &logic;
  const DialogTemplate dialog = BuildTemplate();
  // No owner: the dialog belongs to the desktop.
  return ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), dialog.Get(), nullptr,
                                      BackupDialogProc, reinterpret_cast<LPARAM>(this)) != nullptr;
}

void Win32BackupDialog::Show() {
  ::ShowWindow(m_window, platform::SW_SHOW);
  ::SetForegroundWindow(m_window);
}

int32_t Win32BackupDialog::Run() {
  Show();
  MSG message{};
  while (!m_ended) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (got < 0)
      break;
    if (!::IsDialogMessageW(m_window, &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  return m_result;
}

void Win32BackupDialog::SetCaption(const std::u16string& text) {
  ::SetWindowTextW(m_window, platform::AsWide(text));
}

void Win32BackupDialog::SetItemText(int32_t controlId, const std::u16string& text) {
  ::SetDlgItemTextW(m_window, controlId, platform::AsWide(text));
}

void Win32BackupDialog::SetChecked(int32_t controlId, bool checked) {
  ::CheckDlgButton(m_window, controlId, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool Win32BackupDialog::IsChecked(int32_t controlId) {
  return ::IsDlgButtonChecked(m_window, controlId) == BST_CHECKED;
}

void Win32BackupDialog::EndDialog(int32_t result) {
  m_result = result;
  m_ended = true;
  ::ShowWindow(m_window, platform::SW_HIDE);
}

OwnerWindow Win32BackupDialog::Window() {
  return platform::FromNativeWindow(m_window);
}

}  // namespace orvyn::configbackup
