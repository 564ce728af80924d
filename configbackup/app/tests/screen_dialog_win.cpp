// The dialog as the system draws it, its buttons clicked through the messages a click sends and
// its messages handled on this thread.
#include "configbackup/app/tests/screen_dialog.h"
#include "configbackup/app/win32_backup_dialog.h"
#include "platform/core/utf8_wide_win.h"
#include "platform/ui/messages.h"

namespace orvyn::configbackup::testing {
namespace {

std::string TextOf(HWND window) {
  wchar_t text[1024] = {};
  ::GetWindowTextW(window, text, static_cast<int>(std::size(text)));
  return platform::Utf8FromWide(text);
}

// Handles what is waiting for this thread's windows (the button's own click messages).
void Pump() {
  MSG message{};
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

}  // namespace

struct ScreenDialog::State {
  explicit State(BackupActions& actions) : dialog(window, actions) {}

  HWND Native() const { return window.NativeWindow(); }

  Win32BackupDialog window;
  BackupDialog dialog;
};

ScreenDialog::ScreenDialog(BackupActions& actions) : m_state(std::make_unique<State>(actions)) {}

ScreenDialog::~ScreenDialog() = default;

std::optional<std::string> ScreenDialog::Unavailable() {
  return std::nullopt;
}

bool ScreenDialog::Create() {
  return m_state->window.Create(m_state->dialog);
}

void ScreenDialog::Show() {
  m_state->window.Show();
}

std::string ScreenDialog::Title() const {
  return TextOf(m_state->Native());
}

std::string ScreenDialog::ControlText(int32_t controlId) const {
  const HWND control = ::GetDlgItem(m_state->Native(), controlId);
  return control != nullptr ? TextOf(control) : std::string();
}

std::optional<platform::Rect> ScreenDialog::ShownControlFrame(int32_t controlId) const {
  const HWND control = ::GetDlgItem(m_state->Native(), controlId);
  if (control == nullptr || !::IsWindowVisible(control))
    return std::nullopt;
  RECT box{};
  ::GetWindowRect(control, &box);
  ::MapWindowPoints(nullptr, m_state->Native(), reinterpret_cast<POINT*>(&box), 2);
  return platform::Rect{box.left, box.top, box.right, box.bottom};
}

platform::Rect ScreenDialog::ContentFrame() const {
  RECT client{};
  ::GetClientRect(m_state->Native(), &client);
  return platform::Rect{client.left, client.top, client.right, client.bottom};
}

bool ScreenDialog::IsChecked(int32_t controlId) {
  return m_state->window.IsChecked(controlId);
}

bool ScreenDialog::IsShown() const {
  return ::IsWindowVisible(m_state->Native()) != FALSE;
}

void ScreenDialog::Click(int32_t controlId) {
  ::SendMessageW(::GetDlgItem(m_state->Native(), controlId), BM_CLICK, 0, 0);
  Pump();
}

void ScreenDialog::PressCloseBox() {
  ::SendMessageW(m_state->Native(), WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump();
}

bool ScreenDialog::IsEnded() const {
  return m_state->window.IsEnded();
}

int32_t ScreenDialog::Result() const {
  return m_state->window.Result();
}

OwnerWindow ScreenDialog::Window() {
  return m_state->window.Window();
}

// The key waits in the control's queue for the loop, which serves it as a modal dialog's would.
void ScreenDialog::PressEscapeOnceRunning(int32_t controlId) {
  ::PostMessageW(::GetDlgItem(m_state->Native(), controlId), platform::WM_KEYDOWN, VK_ESCAPE, 0);
}

int32_t ScreenDialog::RunLoop() {
  return m_state->window.Run();
}

// The Windows run keeps no pictures of the dialog.
void ScreenDialog::SaveScreenshot(const std::string& /*name*/) {}

}  // namespace orvyn::configbackup::testing
