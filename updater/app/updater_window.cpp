#include "updater/app/updater_window.h"

#include <atomic>
#include <memory>

#include "foundation/errors/error_code_stack.h"
#include "platform/process/process.h"
#include "platform/threads/manual_reset_event.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/native_window.h"
#include "platform/ui/send_message.h"
#include "platform/ui/timers.h"
#include "platform/ui/window.h"
#include "sheets/library/sheet_set.h"
#include "suite/messaging/message_box_request.h"
#include "suite/messaging/own_requests.h"
#include "suite/timeline/timeline.h"
#include "updater/app/updater_view.h"
#include "updater/core/caller_command_handler.h"
#include "updater/core/pending_errors.h"
#include "updater/core/updater_codes.h"

namespace orvyn::updater {
namespace {

constexpr size_t STATUS_TEXT_CHARS = 1024;

UpdaterWindowContext* g_context = nullptr;
// Written by the window thread as the window comes and goes, read by the task thread for every
// report, box and close it sends there.
std::atomic<platform::WindowHandle> g_window{platform::NULL_WINDOW};

struct StatusItem {
  int messageId;
  std::string argument;
};

std::u16string SheetText(int messageId, const sheets::MessageArgumentList* arguments = nullptr) {
  std::u16string text;
  FormatSheetText(text, STATUS_TEXT_CHARS, messageId, arguments);
  return text;
}

// The task starts before the window opens its door, so that a command sent as soon as the window
// is found has a handler; the caller must still hear the hello before any report of the task. The
// wait is bounded: a hello that is never answered cannot hold the task.
platform::ManualResetEvent g_helloSent(false);
constexpr uint32_t HELLO_WAIT_MS = 5000;

// The task's ways out, through this window.
class WindowTaskHost final : public UpdaterTaskHost {
 public:
  void SendToCaller(CallerLinkType type, const RecordBytes& record) override {
    g_helloSent.WaitFor(HELLO_WAIT_MS);
    if (g_context->link)
      g_context->link->Send(type, g_window.load(), record);
  }
  int ShowErrorBox(int textId, int captionId, const foundation::ErrorCodeList& codes,
                   const std::string& detail) override {
    const platform::WindowHandle window = g_window.load();
    suite::MessageBoxRequest request(textId, captionId, nullptr, nullptr, window, MB_OK);
    request.m_errorCodes = codes;
    request.m_detailText = foundation::Utf8String(detail.c_str());
    // A window already gone answers nothing: the task then goes on as after the box.
    const suite::OwnRequest live(WM_UPDATER_ERROR_BOX_REQUEST, &request);
    platform::TrySendMessage(window, WM_UPDATER_ERROR_BOX_REQUEST,
                             reinterpret_cast<platform::WParam>(&request), 0);
    return request.m_result;
  }
  void SetStatusItem(int messageId, const std::string& argument) override {
    StatusItem item{messageId, argument};
    const suite::OwnRequest live(WM_UPDATER_SET_STATUS_ITEM, &item);
    platform::TrySendMessage(g_window.load(), WM_UPDATER_SET_STATUS_ITEM,
                             reinterpret_cast<platform::WParam>(&item), 0);
  }
  void SetProgress(uint32_t percent) override {
    if (UpdaterView* view = UpdaterView::Instance())
      view->Progress().SetPosition(static_cast<int32_t>(percent));
  }
  void PostClose() override { platform::PostMessage(g_window.load(), platform::WM_CLOSE, 0, 0); }
  bool StartProgram(const std::u16string& commandLine) override {
    platform::ProcessStart start = platform::StartCommandLine(platform::Utf16View(commandLine));
    return start.Started();
  }
  void SetProcessPriorityLowered(bool lowered) override {
    if (g_context->setProcessPriority)
      g_context->setProcessPriority(lowered);
  }
  void WaitServingMessages(uint32_t milliseconds) override {
    platform::WaitWhileServing([] { return false; }, milliseconds,
                               platform::ServeDuringWait::kSentMessages);
  }
};

class WindowCommandHost final : public CallerCommandHost {
 public:
  void ReplyToCaller(CallerLinkType type, const RecordBytes& record) override {
    if (g_context->link)
      g_context->link->Send(type, 0, record);
  }
  void PostQuit() override { platform::PostQuitMessage(0); }
};

WindowTaskHost g_taskHost;
WindowCommandHost g_commandHost;
std::unique_ptr<CallerCommandHandler> g_handler;

bool HasCaller() {
  return g_context->taskConfig.hasCaller;
}

platform::LResult OnCreate(platform::WindowHandle window) {
  g_window.store(window);
  platform::SetTimer(window, TIMER_CALLER_LIVENESS, CALLER_LIVENESS_PERIOD_MS);
  const bool boot = g_context->taskConfig.showMode == SHOW_MODE_BOOT;
  // The player cannot close the boot installer.
  if (boot)
    platform::SetCloseEnabled(window, false);

  UpdaterView& view = UpdaterView::Create();
  view.Attach(window);
  view.FirstRow().SetRect(20, 20, 40, 620);
  view.FirstRow().SetFormat(0);
  view.FirstRow().SetText(SheetText(MSG_UPDATING_LAUNCHER));
  view.SecondRow().SetRect(40, 20, 60, 620);
  view.SecondRow().SetFormat(0);
  view.SecondRow().SetText(SheetText(MSG_READYING_UPDATE));
  if (view.Progress().Create(window, 20, 60, 600, 20))
    view.Progress().Show(true);
  view.Show(true);

  UpdaterTaskConfig config = g_context->taskConfig;
  config.updaterWindow = window;
  UpdaterTask& task = CreateUpdaterTask(config, *g_context->backend, g_taskHost, *g_context->clock,
                                        *g_context->sleeper);
  task.Start();
  g_handler = std::make_unique<CallerCommandHandler>(*g_context->startup, &task, g_commandHost,
                                                     *g_context->clock);
  // Opened only once its commands have a handler: the caller may send one as soon as it finds the
  // window, and the hello's send serves it while it waits.
  if (g_context->link) {
    // Without its door the window still works for the player; only the caller cannot reach it.
    g_context->link->Listen(window);
    if (HasCaller())
      g_context->link->Send(UPDATER_LINK_HELLO, 0, UpdaterHelloRecord{window}.Encode());
  }
  g_helloSent.Set();
  platform::SetTimer(window, TIMER_REPAINT, REPAINT_PERIOD_MS);
  return 0;
}

// Why the updater gives up on its caller, if it does: in game mode the caller keeps it alive with
// heartbeats, so an updater whose caller has ended, or has been silent too long (from the start on,
// when no heartbeat ever came), would otherwise wait for commands for ever. The boot window sends
// none and ends as soon as the updater runs: in boot mode the install goes on alone.
const char* CallerLossReason() {
  if (g_context->taskConfig.showMode != SHOW_MODE_GAME || !HasCaller() || !g_handler)
    return nullptr;
  if (g_context->link && g_context->link->HasCallerEnded())
    return "ended";
  if (g_handler->IsCallerSilent(CALLER_SILENCE_LIMIT_MS))
    return "silent";
  return nullptr;
}

void OnTimer(platform::WindowHandle window, platform::WParam id) {
  if (id == TIMER_CALLER_LIVENESS) {
    if (const char* reason = CallerLossReason()) {
      suite::RecordTimelineEvent(suite::TIMELINE_UPDATER, "caller-lost",
                                 suite::TimelineDetail("reason", reason));
      if (UpdaterTask* task = UpdaterTask::Instance())
        task->Stop();
      platform::PostQuitMessage(0);
    }
    return;
  }
  if (id == TIMER_REPAINT) {
    if (g_context->sheets && g_context->sheets->GetSheetSet())
      g_context->sheets->GetSheetSet()->Tick();
    platform::InvalidateRect(window, nullptr);
  }
}

platform::LResult OnClose(platform::WindowHandle window, platform::WParam wParam,
                          platform::LParam lParam) {
  UpdaterTask* task = UpdaterTask::Instance();
  const int32_t state = task ? task->GetTaskState() : TASK_FINISHED;
  if (state == TASK_FINISHED || state == TASK_FAILED) {
    platform::PostQuitMessage(0);
    return platform::DefWindowProc(window, platform::WM_CLOSE, wParam, lParam);
  }
  task->SetHold(true);
  const int answer = ShowSheetMessageBox(MSG_CANCEL_QUESTION, MSG_UPDATER_CAPTION, nullptr, nullptr,
                                         window, MB_YESNO);
  if (answer != IDNO) {
    if (UpdaterView* view = UpdaterView::Instance())
      view->FirstRow().SetText(SheetText(MSG_CANCELLING_UPDATE));
    task->RequestCancel();
  }
  task->SetHold(false);
  return 1;
}

platform::LResult OnBoxRequest(uint32_t message, platform::WParam wParam) {
  // Only a request of the task's: another program may send the number too.
  auto* request = suite::TakeOwnRequestAs<suite::MessageBoxRequest>(message, wParam);
  if (!request)
    return 0;
  AppendPendingErrorCodes(request->m_errorCodes);
  SetPendingErrorDetail(request->m_detailText.CStr());
  if (message == WM_UPDATER_MESSAGE_BOX_REQUEST) {
    request->m_result =
        ShowSheetMessageBox(request->m_textId, request->m_captionId, request->TextArguments(),
                            request->CaptionArguments(), request->m_owner, request->m_style);
  } else {
    const char* detail = request->m_detailText.IsEmpty() ? nullptr : request->m_detailText.CStr();
    request->m_result =
        ShowSheetErrorBox(request->m_textId, request->m_captionId, request->TextArguments(),
                          request->CaptionArguments(), request->m_owner, request->m_style, detail);
  }
  ClearPendingErrorCodes();
  return 0;
}

platform::LResult OnCopyData(platform::LParam lParam) {
  const auto* data = reinterpret_cast<const platform::CopyDataStruct*>(lParam);
  if (!g_handler || !data)
    return 0;
  CallerCommand command;
  command.type = data->dwData;
  if (data->lpData && data->cbData > 0)
    command.record = RecordView(static_cast<const uint8_t*>(data->lpData), data->cbData);
  command.fromCaller = g_context->link && g_context->link->IsFromCaller();
  g_handler->Handle(command);
  return 0;
}

}  // namespace

void SetUpdaterWindowContext(UpdaterWindowContext* context) {
  g_context = context;
}

platform::WindowHandle GetUpdaterWindow() {
  return g_window.load();
}

platform::LResult UpdaterWindowProc(platform::WindowHandle window, uint32_t message,
                                    platform::WParam wParam, platform::LParam lParam) {
  switch (message) {
    case platform::WM_CREATE:
      return OnCreate(window);
    case platform::WM_PAINT: {
      platform::PaintScope paint(window);
      if (UpdaterView* view = UpdaterView::Instance())
        view->Paint(paint.context());
      return 0;
    }
    case platform::WM_TIMER:
      OnTimer(window, wParam);
      return 0;
    case platform::WM_CLOSE:
      return OnClose(window, wParam, lParam);
    case platform::WM_DESTROY:
      if (g_context && g_context->link)
        g_context->link->Close();
      g_handler.reset();
      // The task is cancelled here but waited for only once the window is gone (by whoever
      // destroyed it): a box request it is still sending must first fail, or the wait never ends.
      if (UpdaterTask* task = UpdaterTask::Instance())
        task->MarkFinished();
      g_window.store(platform::NULL_WINDOW);
      return platform::DefWindowProc(window, message, wParam, lParam);
    case platform::WM_COPYDATA:
      return OnCopyData(lParam);
    case WM_UPDATER_MESSAGE_BOX_REQUEST:
    case WM_UPDATER_ERROR_BOX_REQUEST:
      return OnBoxRequest(message, wParam);
    case WM_UPDATER_SET_STATUS_ITEM: {
      const auto* item = suite::TakeOwnRequestAs<const StatusItem>(message, wParam);
      UpdaterView* view = UpdaterView::Instance();
      if (item && view) {
        sheets::MessageArgumentList arguments;
        arguments.AppendText(foundation::Utf8String(item->argument.c_str()));
        view->SecondRow().SetText(SheetText(item->messageId, &arguments));
      }
      return 0;
    }
    default:
      return platform::DefWindowProc(window, message, wParam, lParam);
  }
}

int ShowSheetMessageBox(int textId, int captionId, const sheets::MessageArgumentList* textArguments,
                        const sheets::MessageArgumentList* captionArguments,
                        platform::WindowHandle owner, uint32_t style) {
  const SheetBoxText box = ComposeMessageBox(textId, captionId, textArguments, captionArguments);
  return g_context && g_context->boxes ? g_context->boxes(box, textId, captionId, style, owner)
                                       : IDOK;
}

int ShowSheetErrorBox(int textId, int captionId, const sheets::MessageArgumentList* textArguments,
                      const sheets::MessageArgumentList* captionArguments,
                      platform::WindowHandle owner, uint32_t style, const char* detail) {
  foundation::ErrorCodeList pending;
  CopyPendingErrorCodes(pending);
  const SheetBoxText box =
      ComposeErrorBox(pending, textId, captionId, textArguments, captionArguments, detail);
  // The codes the box lists are shown now: a later box of this thread lists its own failure only.
  foundation::ErrorCodeStack::Clear();
  return g_context && g_context->boxes ? g_context->boxes(box, textId, captionId, style, owner)
                                       : IDOK;
}

}  // namespace orvyn::updater
