/*
 * Joins a skinned main window and an embedded browser into the launcher's window, and keeps the
 * one instance the program uses. CreateMainWindow has to succeed before CreateBrowser, which
 * builds on its handle and then loads the start page. From then on the browser reports page
 * commands, new documents and failed navigations back to this object. Shutdown takes the two apart
 * in reverse order. State read under m_lock is handed out as copies.
 */
#include "launcher/window/launcher_window.h"

#include <memory>
#include <utility>

#include "foundation/text/utf8_string.h"
#include "launcher/browser/bridge_rules.h"
#include "launcher/core/launcher_messages.h"
#include "launcher/core/launcher_sheets.h"
#include "launcher/core/peer_link_state.h"
#include "launcher/core/worker_control.h"
#include "launcher/skin/frame_button_set.h"
#include "launcher/window/page_text_helpers.h"
#include "launcher/window/start_page_address.h"
#include "platform/dialogs/box_styles.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/text_drawing.h"
#include "suite/messaging/message_box_request.h"

namespace orvyn::launcher {
namespace {

constexpr int32_t MSG_LAUNCHER_TITLE = 402;
constexpr int32_t MSG_SYSTEM_ERROR = 414;
constexpr int32_t MSG_LAUNCHER_CAPTION = 413;

// Sole owner of the window object, made empty on first use. Pointers handed out from it dangle
// once the object is replaced or destroyed, so callers should fetch the pointer again instead of
// keeping it.
std::unique_ptr<LauncherWindow>& WindowSlot() {
  static std::unique_ptr<LauncherWindow> window;
  return window;
}

// A text of PAGE_TEXT_BYTES bytes or more is cut to one byte less than that; a shorter one stays
// whole.
std::string CutText(std::string_view text) {
  return std::string(text.substr(0, PAGE_TEXT_BYTES - 1));
}

}  // namespace

LauncherWindow::LauncherWindow(const LauncherWindowSeams& seams, std::string_view bootVersionText,
                               std::string_view launchModeText)
    : m_seams(seams),
      m_bootVersionText(CutText(bootVersionText)),
      m_launchModeText(CutText(launchModeText)),
      m_isSteam(LauncherContext::IsSteam()) {}

// Shutdown closes the browser as well, so Close must bear a second call, and the browser must
// still exist when this object goes.
LauncherWindow::~LauncherWindow() {
  m_seams.browser.Close();
}

std::vector<std::string> LauncherWindow::PublisherOrigins() const {
  std::vector<std::string> origins;
  for (const std::string& page :
       {m_seams.publisher.LauncherPageBase(), m_seams.publisher.LoginPage()}) {
    // A page without a usable origin is left out, so no empty entry reaches the browser's allowed
    // origins. Two pages of the same origin give it twice, which changes nothing in what is
    // allowed.
    const std::string origin = AddressOrigin(page);
    if (!origin.empty())
      origins.push_back(origin);
  }
  return origins;
}

// With version 2020.01.01.0000.0000 and build revision 7 the argument reads
// 2020.01.01.0000.0000(7). The text comes from the sheets loaded at the time of the call, which is
// why CreateMainWindow passes a function and not a finished string.
std::u16string LauncherWindow::TitleLabelText() {
  sheets::MessageArgumentList arguments;
  const std::string version = m_bootVersionText + "(" + m_seams.environment.BuildRevision() + ")";
  arguments.AppendText(foundation::Utf8String(version.c_str()));
  return FormatSheetMessage(MSG_LAUNCHER_TITLE, &arguments, TITLE_LABEL_CHARS);
}

bool LauncherWindow::CreateMainWindow(const std::string& className, const std::string& title) {
  if (!m_skin.Create(className, title, [this] { return TitleLabelText(); }))
    return false;
  m_hwnd = m_skin.Handle();
  return true;
}

// Shared by PrepareBrowser and CreateBrowser, so that the browser is created with settings built
// the same way as those it was prepared with.
BrowserSettings LauncherWindow::MakeBrowserSettings() {
  BrowserSettings settings;
  settings.userAgent = m_seams.environment.UserAgent();
  settings.allowedOrigins = PublisherOrigins();
  settings.certificateAuthorityFile = m_seams.certificateAuthorityFile;
  return settings;
}

void LauncherWindow::PrepareBrowser() {
  m_seams.browser.Prepare(MakeBrowserSettings());
}

// Passing this object makes it the receiver of the browser's reports, so it must outlive the
// browser's use of it. On failure nothing is navigated and the host window stays unset.
bool LauncherWindow::CreateBrowser() {
  if (!m_seams.browser.Create(m_hwnd.load(), *this, MakeBrowserSettings()))
    return false;
  m_browserHostWindow = m_seams.browser.HostWindow();
  // The agent text is the browser's from its first page on.
  NavigateA("about:blank");
  NavigateToPage(PAGE_START, RESUME_START);
  return true;
}

// The browser goes first because it was created on the skin's window.
void LauncherWindow::Shutdown() {
  m_seams.browser.Close();
  m_skin.Release();
}

void LauncherWindow::RunMessageLoop() {
  // The page's own keys (moving between fields, editing, the clipboard) and its key filter are
  // the browser's: it sees each key press first.
  platform::RunMessageLoop([this](const platform::KeyDownMessage& key) {
    return m_seams.browser.TranslateAccelerator(key);
  });
}

void LauncherWindow::RefreshButtons() {
  FrameButtonSet::Instance().Refresh();
}

bool LauncherWindow::IsBrowserBusy() const {
  return m_seams.browser.IsBusy();
}

bool LauncherWindow::Paint() {
  return m_skin.Paint();
}

int LauncherWindow::GetDocumentCompleteCount() const {
  return m_seams.browser.GetDocumentCompleteCount();
}

void LauncherWindow::NavigateA(const std::string& url) {
  m_seams.browser.Navigate(Utf16Of(url));
}

void LauncherWindow::NavigateW(const std::u16string& url) {
  m_seams.browser.Navigate(url);
}

void LauncherWindow::OnPageCommand(const std::u16string& text, uint64_t callBegun) {
  // Commands that arrive once closing has begun are dropped, so a page cannot start new work then.
  if (IsClosing())
    return;
  DispatchPageCommand(text, callBegun);
}

void LauncherWindow::OnNewDocument() {
  MarkQuestionUnseen();
}

void LauncherWindow::OnNavigateError(const std::u16string& url, int32_t statusCode) {
  // The box waits for the player, and the browser may report the same failure again meanwhile.
  if (std::exchange(m_navigateErrorShown, true))
    return;
  sheets::MessageArgumentList arguments;
  arguments.AppendInt(statusCode);
  arguments.AppendText(
      foundation::Utf8String(platform::Utf8FromUtf16(NavigateErrorTarget(url)).c_str()));
  // The request and its arguments live on this stack frame and travel as a bare pointer. The
  // message must therefore be sent, not posted: the receiver has to be done with them before this
  // method returns.
  suite::MessageBoxRequest request(MSG_SYSTEM_ERROR, MSG_LAUNCHER_CAPTION, &arguments, nullptr,
                                   m_hwnd.load(), platform::MB_OK, platform::IDOK);
  m_seams.messenger.Send(m_hwnd.load(), WM_LAUNCHER_MESSAGE_BOX_REQUEST,
                         reinterpret_cast<platform::WParam>(&request), 0);
  // Comes after the box, so the player has read the reason before the launcher exits.
  m_seams.messenger.Send(m_hwnd.load(), WM_LAUNCHER_EXIT, 0, 0);
}

// The copy is complete before the lock is released, so the caller can walk it freely; it may
// already be out of date by then.
std::vector<PendingPageCall> LauncherWindow::PendingCalls() const {
  const std::lock_guard<std::mutex> lock(m_lock);
  return {m_pendingCalls.begin(), m_pendingCalls.end()};
}

std::string LauncherWindow::SessionId() const {
  const std::lock_guard<std::mutex> lock(m_lock);
  return m_sessionId;
}

std::string LauncherWindow::NotAgreedExpansions() const {
  const std::lock_guard<std::mutex> lock(m_lock);
  return m_notAgreedExpansions;
}

std::string LauncherWindow::StartPageAddress() const {
  const auto region = static_cast<int32_t>(m_seams.context.BootValue(foundation::BOOT_KEY_REGION));
  const auto language =
      static_cast<int32_t>(m_seams.context.BootValue(foundation::BOOT_KEY_LANGUAGE));
  // The qualifier is needed: inside the class the plain name finds this method, which takes no
  // arguments, and hides the free function. An unset now falls back to the system's time.
  return launcher::StartPageAddress(m_seams.publisher.LauncherPageBase(), region, language,
                                    m_seams.now ? m_seams.now() : std::time(nullptr));
}

// Kinds 0 and 1 replace the object; other kinds return the current one, or null if there is none.
// The new object is built before the old one's destructor closes its browser, so create the new
// browser only after this returns.
LauncherWindow* CreateLauncherWindowObject(int kind, const LauncherWindowSeams& seams,
                                           std::string_view bootVersionText,
                                           std::string_view launchModeText) {
  if (kind == 0 || kind == 1)
    WindowSlot() = std::make_unique<LauncherWindow>(seams, bootVersionText, launchModeText);
  return WindowSlot().get();
}

LauncherWindow* GetLauncherWindowObject() {
  return WindowSlot().get();
}

// Runs the destructor, which closes the browser, so call it while the browser still exists.
// Afterwards GetLauncherWindowObject returns null.
void DestroyLauncherWindowObject() {
  WindowSlot().reset();
}

}  // namespace orvyn::launcher
