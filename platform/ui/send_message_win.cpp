#include "platform/ui/send_message.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/ui/sent_message.h"
#include "platform/ui/win32_api.h"
#include "platform/ui/window_records_win.h"

namespace orvyn::platform {
namespace detail {
namespace {

// A send between threads travels as a carrier message whose wParam points at this; the sender
// waits in the system's SendMessageW, which serves sends to the sender's own windows meanwhile.
struct SendEnvelope {
  WindowHandle window;
  uint32_t message;
  WParam wParam;
  LParam lParam;
  bool handled = false;
  LResult result = 0;
};

// What carrier messages may point at: a carrier from elsewhere (another process, a stale one)
// that names nothing here is ignored.
struct Carried {
  std::mutex mutex;
  std::set<SendEnvelope*> sends;
  std::map<SentMessage*, std::unique_ptr<SentMessage>> asyncSends;
};

Carried& TheCarried() {
  static Carried* carried = new Carried;
  return *carried;
}

std::unique_ptr<SentMessage> TakeAsyncSend(SentMessage* key, WindowHandle window) {
  Carried& carried = TheCarried();
  std::lock_guard<std::mutex> lock(carried.mutex);
  auto it = carried.asyncSends.find(key);
  if (it == carried.asyncSends.end() || it->second->window != window) {
    return nullptr;
  }
  std::unique_ptr<SentMessage> send = std::move(it->second);
  carried.asyncSends.erase(it);
  return send;
}

}  // namespace

void DeliverSend(WindowHandle window, WPARAM carriedParam) {
  auto* envelope = reinterpret_cast<SendEnvelope*>(carriedParam);
  {
    Carried& carried = TheCarried();
    std::lock_guard<std::mutex> lock(carried.mutex);
    if (carried.sends.count(envelope) == 0 || envelope->window != window) {
      return;
    }
  }
  // The sender stays in SendMessageW until this returns, so the envelope lives on meanwhile.
  if (auto result =
          CallWindowProcedure(window, envelope->message, envelope->wParam, envelope->lParam)) {
    envelope->result = *result;
    envelope->handled = true;
  }
}

void DeliverAsyncSend(WindowHandle window, WPARAM carriedParam) {
  std::unique_ptr<SentMessage> send =
      TakeAsyncSend(reinterpret_cast<SentMessage*>(carriedParam), window);
  if (!send) {
    return;
  }
  std::optional<LResult> result;
  if (FindOwnWindowRecord(window)) {
    if (send->started) {
      send->started();
    }
    result = CallWindowProcedure(window, send->message, send->wParam, send->lParam);
  }
  if (send->done) {
    send->done(result);
  }
}

void FailPendingAsyncSends(WindowHandle window) {
  std::vector<std::unique_ptr<SentMessage>> failed;
  {
    Carried& carried = TheCarried();
    std::lock_guard<std::mutex> lock(carried.mutex);
    for (auto it = carried.asyncSends.begin(); it != carried.asyncSends.end();) {
      if (it->second->window == window) {
        failed.push_back(std::move(it->second));
        it = carried.asyncSends.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& send : failed) {
    if (send->done) {
      send->done(std::nullopt);
    }
  }
}

}  // namespace detail

std::optional<LResult> TrySendMessage(WindowHandle window, uint32_t message, WParam wParam,
                                      LParam lParam) {
  auto record = detail::FindWindowRecord(window);
  if (!record) {
    return std::nullopt;
  }
  if (record->threadId == ::GetCurrentThreadId()) {
    return detail::CallWindowProcedure(window, message, wParam, lParam);
  }
  HWND hwnd = record->hwnd;
  record.reset();
  detail::SendEnvelope envelope{window, message, wParam, lParam};
  detail::Carried& carried = detail::TheCarried();
  {
    std::lock_guard<std::mutex> lock(carried.mutex);
    carried.sends.insert(&envelope);
  }
  // Fails at once for a window that is gone, and when the window goes or its thread ends first.
  ::SendMessageW(hwnd, detail::SendCarrierMessage(), reinterpret_cast<WPARAM>(&envelope), 0);
  {
    std::lock_guard<std::mutex> lock(carried.mutex);
    carried.sends.erase(&envelope);
  }
  return envelope.handled ? std::optional<LResult>(envelope.result) : std::nullopt;
}

LResult SendMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  return TrySendMessage(window, message, wParam, lParam).value_or(0);
}

bool PostMessage(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  auto record = detail::FindWindowRecord(window);
  return record && ::PostMessageW(record->hwnd, message, static_cast<WPARAM>(wParam),
                                  static_cast<LPARAM>(lParam)) != FALSE;
}

bool SendMessageAsync(WindowHandle window, uint32_t message, WParam wParam, LParam lParam,
                      std::function<void()> started,
                      std::function<void(std::optional<LResult>)> done) {
  if (auto record = detail::FindWindowRecord(window)) {
    auto send = std::make_unique<detail::SentMessage>(
        detail::SentMessage{window, message, wParam, lParam, std::move(started), done});
    detail::SentMessage* key = send.get();
    {
      detail::Carried& carried = detail::TheCarried();
      std::lock_guard<std::mutex> lock(carried.mutex);
      carried.asyncSends.emplace(key, std::move(send));
    }
    // From another thread it is served with the sent messages; from the owning thread a
    // notification would run at once, so it waits its turn in the posted queue there.
    const WPARAM carried = reinterpret_cast<WPARAM>(key);
    const BOOL queued =
        record->threadId == ::GetCurrentThreadId()
            ? ::PostMessageW(record->hwnd, detail::AsyncCarrierMessage(), carried, 0)
            : ::SendNotifyMessageW(record->hwnd, detail::AsyncCarrierMessage(), carried, 0);
    if (queued != FALSE) {
      return true;
    }
    // Not queued: unless the window's end has answered it already, it is answered here.
    if (!detail::TakeAsyncSend(key, window)) {
      return false;
    }
  }
  if (done) {
    done(std::nullopt);
  }
  return false;
}

}  // namespace orvyn::platform
