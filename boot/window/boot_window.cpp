/*
 * Runs the boot window from creation to destruction and links it with the boot thread. WM_CREATE
 * builds the renderer, lays out both pages, then makes and starts the thread. The thread reports
 * back through g_host, which sets texts and the bar directly but sends box requests and the page
 * switch as messages, so that the window thread carries them out. A close request quits only once
 * the thread is done, failed or absent. SetBootWindowContext has to come before the window is
 * created, because WM_CREATE reads the title and the thread maker from it.
 */
#include "boot/window/boot_window.h"

#include "boot/core/boot_codes.h"
#include "boot/window/boot_boxes.h"
#include "boot/window/boot_renderer.h"
#include "boot/window/boot_sheets.h"
#include "foundation/errors/error_code_stack.h"
#include "platform/dialogs/box_styles.h"
#include "platform/ipc/copy_data_endpoint.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/native_window.h"
#include "platform/ui/send_message.h"
#include "platform/ui/text_drawing.h"
#include "platform/ui/timers.h"
#include "platform/ui/window.h"
#include "suite/messaging/message_box_request.h"
#include "suite/messaging/own_requests.h"
#include "updater/link/caller_link_records.h"

namespace orvyn::boot {
namespace {

using platform::LResult;
using platform::WindowHandle;

// Borrowed, and may be null: each use checks it, and without it no thread is made and a close
// quits at once.
BootWindowContext* g_context = nullptr;
std::unique_ptr<BootThread> g_thread;
// Takes the updater's messages, which the window leaves unanswered.
std::unique_ptr<platform::CopyDataEndpoint> g_link;

class WindowBootThreadHost final : public BootThreadHost {
 public:
  void Bind(WindowHandle window) { m_window = window; }

  int RequestErrorBox(int32_t textId, const sheets::MessageArgumentList* arguments,
                      const std::string& detail) override {
    // The request may live on this stack because SendMessage returns only after the window
    // procedure has handled it; by then OnBoxRequest has written the player's answer into
    // m_result.
    suite::MessageBoxRequest request(textId, MSG_ERROR_CAPTION, arguments, nullptr, m_window,
                                     platform::MB_OK);
    if (!detail.empty())
      request.m_detailText = detail.c_str();
    // The request carries them now; none may follow into a later request.
    foundation::ErrorCodeStack::Clear();
    // Marks the request as this process's own for the length of the send; OnBoxRequest drops one
    // without this mark, and no box would appear.
    const suite::OwnRequest live(WM_BOOT_ERROR_BOX_REQUEST, &request);
    platform::SendMessage(m_window, WM_BOOT_ERROR_BOX_REQUEST,
                          reinterpret_cast<platform::WParam>(&request), 0);
    return request.m_result;
  }
  void ShowProgressPage() override {
    suite::SendWithOwnToken(m_window, WM_BOOT_SHOW_PROGRESS_PAGE, 0);
  }
  void SetLabelText(BootLabel label, const std::u16string& text) override {
    if (BootRenderer* renderer = GetBootRenderer())
      renderer->SetLabelText(label, text);
  }
  void SetProgress(int32_t position) override {
    if (BootRenderer* renderer = GetBootRenderer())
      renderer->SetProgress(position);
  }
  void PostClose() override { platform::PostMessage(m_window, platform::WM_CLOSE, 0, 0); }
  std::u16string FormatMessage(int32_t messageId,
                               const sheets::MessageArgumentList* arguments) override {
    return FormatBootMessage(messageId, arguments, LABEL_TEXT_FIELD);
  }

 private:
  WindowHandle m_window = platform::NULL_WINDOW;
};

WindowBootThreadHost g_host;

void PlaceLabel(BootRenderer& renderer, BootLabel label, int left, int top, int right, int bottom,
                uint32_t format, int32_t messageId,
                const sheets::MessageArgumentList* arguments = nullptr) {
  updater::StatusLabel& line = renderer.Label(label);
  // SetRect takes top before left and bottom before right, unlike this function's own parameters.
  line.SetRect(top, left, bottom, right);
  line.SetFormat(format);
  renderer.SetLabelText(label, FormatBootMessage(messageId, arguments, 1024));
}

void OpenLink(WindowHandle window) {
  g_link = platform::CopyDataEndpoint::Open(window, BOOT_WINDOW_CLASS);
  if (!g_link)
    return;
  // The rule keeps this pointer, not the number, and reads it for each sender, so an updater
  // started later is accepted without reopening the link. While the id is 0 no sender passes. The
  // value pointed to must outlive g_link.
  std::atomic<pid_t>* updater = g_context ? g_context->updaterProcess : nullptr;
  g_link->SetAcceptRule([updater](const platform::PeerCredentials& sender) {
    return updater != nullptr && updater->load() != 0 && sender.pid == updater->load();
  });
}

LResult OnCreate(WindowHandle window) {
  BootRenderer* renderer = CreateBootRenderer();
  if (renderer != nullptr) {
    renderer->Bind(window, g_context ? g_context->title : std::string());
    platform::Rect client;
    if (!platform::GetClientRect(window, &client))
      client = {0, 0, BOOT_WINDOW_WIDTH, BOOT_WINDOW_HEIGHT};
    // In a client area 148 high the line starts at 74 - 20 = 54.
    PlaceLabel(*renderer, BootLabel::Status, client.left, client.bottom / 2 - 20, client.right,
               client.bottom, platform::DT_CENTER | platform::DT_VCENTER, MSG_CHECKING_VERSION);
    renderer->ShowStatusPage(true);
    PlaceLabel(*renderer, BootLabel::Title, 20, 20, 620, 40, 0, MSG_UPDATING_VERSION);
    PlaceLabel(*renderer, BootLabel::File, 20, 40, 620, 60, platform::DT_WORDBREAK,
               MSG_READYING_DOWNLOAD);
    // Shares its rectangle with the Size label: the time is set to the right, the sizes to the
    // left.
    PlaceLabel(*renderer, BootLabel::Time, 20, 85, 620, 120,
               platform::DT_WORDBREAK | platform::DT_RIGHT, MSG_TIME_UNKNOWN);
    renderer->Progress().Create(window, 20, 60, 600, 20);
    renderer->Progress().Show(false);
    sheets::MessageArgumentList zeros;
    for (int i = 0; i < 3; ++i)
      zeros.AppendInt(0);
    PlaceLabel(*renderer, BootLabel::Size, 20, 85, 620, 120, platform::DT_WORDBREAK,
               MSG_SIZES_AND_SPEED, &zeros);
    renderer->ShowProgressPage(false);
  }
  // The thread may report through g_host as soon as it starts, so the window has to be bound
  // first; otherwise its messages would go to no window.
  g_host.Bind(window);
  if (g_context && g_context->makeThread) {
    g_thread = g_context->makeThread(window, g_host);
    if (g_thread)
      g_thread->Start();
  }
  OpenLink(window);
  platform::SetTimer(window, BOOT_TIMER_REFRESH, BOOT_REFRESH_MS);
  return 0;
}

LResult OnClose(WindowHandle window) {
  BootThread* thread = g_thread.get();
  // A missing thread counts as failed, so the window quits here and the code below can rely on
  // thread not being null.
  const int32_t state = thread ? thread->GetBootState() : BOOT_FAILED;
  if (state == BOOT_DONE || state == BOOT_FAILED) {
    platform::PostQuitMessage(0);
    return 0;
  }
  // Pauses the thread while the question is open; both answers reach SetPaused(false) below,
  // without which it would stay paused.
  thread->SetPaused(true);
  const int answer = ShowBootMessageBox(MSG_CANCEL_QUESTION, MSG_BOOT_CAPTION, nullptr, nullptr,
                                        window, platform::MB_YESNO);
  // Any answer but No cancels, even the 0 that comes back when no presenter is set.
  if (answer != platform::IDNO) {
    if (BootRenderer* renderer = GetBootRenderer())
      renderer->SetLabelText(BootLabel::Title, FormatBootMessage(MSG_CANCELLING_DOWNLOAD));
    // Cancelled before the pause ends, so the thread does not resume without knowing of it.
    thread->Cancel();
  }
  thread->SetPaused(false);
  // The window stays: the thread posts WM_CLOSE again when it has ended.
  return 1;
}

LResult OnBoxRequest(uint32_t message, platform::WParam wParam) {
  // Only a request of this process's own threads: another program may send the number too.
  auto* request = suite::TakeOwnRequestAs<suite::MessageBoxRequest>(message, wParam);
  if (request == nullptr)
    return 0;
  // The codes join the pending ones even for a plain message box, which leaves them there for the
  // next error box.
  TakeRequestErrorCodes(request->m_errorCodes);
  if (message == WM_BOOT_MESSAGE_BOX_REQUEST) {
    request->m_result =
        ShowBootMessageBox(request->m_textId, request->m_captionId, request->TextArguments(),
                           request->CaptionArguments(), request->m_owner, request->m_style);
  } else {
    // Has to precede ShowBootErrorBox, which takes the pending detail and clears it; an empty
    // detail replaces an older one too.
    SetPendingErrorDetail(request->m_detailText.CStr());
    request->m_result =
        ShowBootErrorBox(request->m_textId, request->m_captionId, request->TextArguments(),
                         request->CaptionArguments(), request->m_owner, request->m_style);
  }
  return 0;
}

}  // namespace

void SetBootWindowContext(BootWindowContext* context) {
  g_context = context;
}

BootThread* GetBootThread() {
  return g_thread.get();
}

// Leaves g_thread empty: a later WM_CLOSE then quits at once and WM_DESTROY has no thread to mark.
std::unique_ptr<BootThread> TakeBootThread() {
  return std::move(g_thread);
}

LResult BootWindowProc(WindowHandle window, uint32_t message, platform::WParam wParam,
                       platform::LParam lParam) {
  switch (message) {
    case platform::WM_CREATE:
      return OnCreate(window);
    case platform::WM_TIMER:
      if (wParam == BOOT_TIMER_REFRESH) {
        if (g_context && g_context->sheets) {
          // The boot thread formats its texts over the same sheets, so Tick needs the message
          // lock.
          const auto lock = LockBootMessages();
          g_context->sheets->Tick();
        }
        platform::InvalidateRect(window, nullptr);
      }
      return 0;
    case platform::WM_PAINT: {
      platform::PaintScope paint(window);
      if (BootRenderer* renderer = GetBootRenderer())
        renderer->Paint(paint.context());
      return platform::DefWindowProc(window, message, wParam, lParam);
    }
    case platform::WM_CLOSE:
      return OnClose(window);
    case WM_BOOT_SHOW_PROGRESS_PAGE:
      // Only the boot thread's own turn: another program may send the number too.
      if (!suite::TakeOwnToken(message, lParam))
        return 0;
      if (BootRenderer* renderer = GetBootRenderer()) {
        // Paint draws each page whose flag is set, so the status page has to go or both would be
        // drawn together.
        renderer->ShowStatusPage(false);
        renderer->ShowProgressPage(true);
      }
      return 0;
    case platform::WM_DESTROY:
      DestroyBootRenderer();
      g_link.reset();
      if (g_thread)
        g_thread->MarkDone();
      return 0;
    case WM_BOOT_MESSAGE_BOX_REQUEST:
    case WM_BOOT_ERROR_BOX_REQUEST:
      return OnBoxRequest(message, wParam);
    case platform::WM_COPYDATA: {
      // Of the updater's reports only its hello counts: its window is up, so it runs. The door
      // takes frames of the started updater alone.
      const auto* data = reinterpret_cast<const platform::CopyDataStruct*>(lParam);
      if (data && data->dwData == updater::UPDATER_LINK_HELLO && g_context &&
          g_context->updaterWindowUp)
        g_context->updaterWindowUp->store(true);
      return platform::DefWindowProc(window, message, wParam, lParam);
    }
    default:
      return platform::DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace orvyn::boot
