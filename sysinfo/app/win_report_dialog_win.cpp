/*
 * Puts the dialog on screen and joins it to its logic: window messages go in as commands, and the
 * logic answers through the view methods. Create has to succeed before Show or Run. Run then pumps
 * messages until EndDialog sets the flag it tests, and the window itself lives on, hidden, until
 * the destructor.
 */
#include "sysinfo/app/win_report_dialog.h"

#include "platform/ui/messages.h"

namespace orvyn::sysinfo {
namespace {

// The program's icon, which its small window icon shows too.
constexpr WORD kProgramIconId = 103;

const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

}  // namespace

WinReportDialog::WinReportDialog(HINSTANCE instance) : m_instance(instance) {}

WinReportDialog::~WinReportDialog() {
  if (m_dialog)
    ::DestroyWindow(m_dialog);
  // The window used this icon until now, so it goes second. LoadImageW without LR_SHARED leaves it
  // to us to destroy.
  if (m_smallIcon)
    ::DestroyIcon(m_smallIcon);
}

bool WinReportDialog::Create(SystemInfoDialog& logic) {
  // Set before the window is made, because WM_INITDIALOG arrives inside CreateDialogParamW and
  // already calls the logic.
  m_logic = &logic;
  // No owner: the tool's only window.
  m_dialog = ::CreateDialogParamW(m_instance, MAKEINTRESOURCEW(IDD_SYSTEM_INFO), nullptr,
                                  SystemInfoDialogProc, reinterpret_cast<LPARAM>(this));
  return m_dialog != nullptr;
}

void WinReportDialog::Show() {
  ::ShowWindow(m_dialog, platform::SW_SHOW);
}

int32_t WinReportDialog::Run() {
  Show();
  MSG message;
  // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop, and the result is then
  // still 0 if EndDialog was not called.
  while (!m_ended && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
    // Tab, Enter and Escape as a dialog takes them.
    if (!::IsDialogMessageW(m_dialog, &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  return m_result;
}

INT_PTR CALLBACK WinReportDialog::SystemInfoDialogProc(HWND dialog, UINT message, WPARAM wParam,
                                                       LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<WinReportDialog*>(lParam);
    ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    // CreateDialogParamW has not returned yet, so the handle is stored here for the view methods
    // that the logic calls while it fills the dialog.
    self->m_dialog = dialog;
    self->SetSmallIcon();
    // The report is complete before the dialog appears.
    self->m_logic->OnInitDialog();
    // OK takes the focus, so the box shows its report from the top with nothing selected.
    ::SetFocus(::GetDlgItem(dialog, IDOK));
    // FALSE keeps the focus set above; TRUE would let the system move it to its default control.
    return FALSE;
  }
  auto* self = reinterpret_cast<WinReportDialog*>(::GetWindowLongPtrW(dialog, DWLP_USER));
  // Messages such as WM_SETFONT come before WM_INITDIALOG, when no object is stored yet.
  if (!self)
    return FALSE;
  switch (message) {
    // The close box becomes a Cancel command. Being posted, it passes through the loop in Run,
    // which tests the ended flag once it is handled.
    case platform::WM_CLOSE:
      ::PostMessageW(dialog, platform::WM_COMMAND, IDCANCEL, 0);
      return TRUE;
    case platform::WM_COMMAND:
      // The low word is the control's id; the notification code in the high word is not passed on.
      self->m_logic->OnCommand(LOWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

void WinReportDialog::SetSmallIcon() {
  m_smallIcon = static_cast<HICON>(::LoadImageW(m_instance, MAKEINTRESOURCEW(kProgramIconId),
                                                IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                ::GetSystemMetrics(SM_CYSMICON), 0));
  if (m_smallIcon)
    ::SendMessageW(m_dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));
}

void WinReportDialog::SetCaption(const std::u16string& text) {
  ::SetWindowTextW(m_dialog, Wide(text));
}

void WinReportDialog::SetItemText(int32_t controlId, const std::u16string& text) {
  ::SetDlgItemTextW(m_dialog, controlId, Wide(text));
}

std::u16string WinReportDialog::GetItemText(int32_t controlId) {
  HWND item = ::GetDlgItem(m_dialog, controlId);
  if (!item)
    return std::u16string();
  // The length leaves out the terminator, which GetWindowTextW also writes: for "abc" the buffer
  // holds 4, 3 are copied and the text is cut back to 3.
  std::u16string text(static_cast<size_t>(::GetWindowTextLengthW(item)) + 1, u'\0');
  const int length = ::GetWindowTextW(item, reinterpret_cast<wchar_t*>(text.data()),
                                      static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(length > 0 ? length : 0));
  return text;
}

void WinReportDialog::ShowEndOfText(int32_t controlId) {
  HWND item = ::GetDlgItem(m_dialog, controlId);
  if (!item)
    return;
  // An equal start and end select nothing and put the caret there, which the next message scrolls
  // into view.
  const WPARAM end = static_cast<WPARAM>(::GetWindowTextLengthW(item));
  ::SendMessageW(item, EM_SETSEL, end, static_cast<LPARAM>(end));
  ::SendMessageW(item, EM_SCROLLCARET, 0, 0);
}

// Only hides the window, since this can be called from within its own dialog procedure.
void WinReportDialog::EndDialog(int32_t result) {
  m_result = result;
  m_ended = true;
  if (m_dialog)
    ::ShowWindow(m_dialog, platform::SW_HIDE);
}

}  // namespace orvyn::sysinfo
