/*
 * Runs a message-only window on a thread of its own and turns the copy-data messages it receives
 * into a list of reports. The window thread appends under m_lock and signals m_changed; WaitFor,
 * Reports and CountOf read the same list from the caller's threads. Sends go the other way under
 * m_sendLock, so a command and a kept-alive heartbeat are never out together. The constructor
 * returns only once the window has opened or failed, and the destructor stops the heartbeat before
 * it ends the window's loop.
 */
#include "updater/harness/caller_window.h"

#include <chrono>

#include "platform/ipc/copy_data_endpoint.h"
#include "platform/ipc/send_copy_data.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/send_message.h"
#include "platform/ui/window.h"

namespace orvyn::updater::harness {
namespace {

constexpr uint32_t WM_HARNESS_CLOSE = platform::WM_USER + 77;

}  // namespace

CallerWindow::CallerWindow(std::string className) {
  m_thread = std::thread([this, className] { Serve(className); });
  std::unique_lock<std::mutex> lock(m_lock);
  m_changed.wait(lock, [this] { return m_ready; });
}

// The heartbeat thread goes first, since it uses the window handle and both locks. When opening
// failed there is no window to post to, but Serve has then skipped its loop and the join still
// returns.
CallerWindow::~CallerWindow() {
  StopKeepingAlive();
  if (m_window != platform::NULL_WINDOW)
    platform::PostMessage(m_window, WM_HARNESS_CLOSE, 0, 0);
  m_thread.join();
}

void CallerWindow::Serve(std::string className) {
  auto procedure = [this](platform::WindowHandle window, uint32_t message, platform::WParam wParam,
                          platform::LParam lParam) -> platform::LResult {
    // Handled on the window's own thread because PostQuitMessage ends only the loop of the thread
    // that calls it.
    if (message == WM_HARNESS_CLOSE) {
      platform::PostQuitMessage(0);
      return 0;
    }
    if (message != platform::WM_COPYDATA)
      return platform::DefWindowProc(window, message, wParam, lParam);
    const auto* data = reinterpret_cast<const platform::CopyDataStruct*>(lParam);
    // Dropped only while a kept-alive heartbeat is out; the reply to a heartbeat sent through Send
    // is kept as a report.
    if (data->dwData == UPDATER_LINK_HEARTBEAT_REPLY && m_keepAliveOut.load())
      return 0;
    CallerReport report;
    report.type = data->dwData;
    report.wParam = wParam;
    const auto* bytes = static_cast<const uint8_t*>(data->lpData);
    if (bytes)
      report.record.assign(bytes, bytes + data->cbData);
    // The sender stays 0 when the system cannot name it.
    if (auto sender = platform::CurrentCopyDataSender())
      report.sender = sender->pid;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_reports.push_back(std::move(report));
    }
    m_changed.notify_all();
    return 0;
  };
  // One class per window: several harness windows may live in one process.
  static std::atomic<int> serial{0};
  const std::string registered = className + "#" + std::to_string(serial.fetch_add(1));
  platform::RegisterWindowClass({registered, procedure});
  platform::WindowCreation creation;
  creation.className = registered;
  creation.parent = platform::HWND_MESSAGE;
  const platform::WindowHandle window = platform::CreateWindow(creation);
  std::unique_ptr<platform::CopyDataEndpoint> endpoint;
  if (window != platform::NULL_WINDOW) {
    endpoint = platform::CopyDataEndpoint::Open(window, registered);
    if (endpoint) {
      // Each report type gets its own size limits, and an empty frame passes only for types that
      // allow one.
      for (uint64_t type : UPDATER_REPORT_TYPES) {
        const RecordSizeRange sizes = *UpdaterReportSizes(type);
        const platform::FrameRule rule = platform::FrameRule::Between(sizes.minimum, sizes.maximum);
        endpoint->SetFrameRule(type, sizes.emptyAllowed ? rule.OrEmpty() : rule);
      }
    }
  }
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_window = endpoint ? window : platform::NULL_WINDOW;
    // Set on failure too, or the constructor would wait forever; a null m_window is what tells
    // IsOpen.
    m_ready = true;
  }
  m_changed.notify_all();
  if (endpoint)
    platform::RunMessageLoop();
  // The endpoint was opened on this window, so it closes while the window still exists.
  endpoint.reset();
  if (window != platform::NULL_WINDOW)
    platform::DestroyWindow(window);
  platform::UnregisterWindowClass(registered);
}

platform::WParam CallerWindow::HeartbeatWParam() const {
  // The updater hears heartbeats from its caller only. Windows names a frame's sender only
  // through the window its wParam names, so there the heartbeat names the caller's window.
  return KnowsSendersWithoutWindow() ? 0 : m_window;
}

std::optional<int64_t> CallerWindow::Send(platform::WindowHandle updater, CallerLinkType type,
                                          const RecordBytes& record) {
  return SendRaw(updater, type, type == UPDATER_LINK_HEARTBEAT ? HeartbeatWParam() : m_window,
                 record);
}

std::optional<int64_t> CallerWindow::SendRaw(platform::WindowHandle updater, uint64_t type,
                                             platform::WParam wParam, const RecordBytes& record) {
  const platform::CopyDataStruct data{type, static_cast<uint32_t>(record.size()),
                                      record.empty() ? nullptr : record.data()};
  std::lock_guard<std::mutex> sending(m_sendLock);
  return platform::SendCopyData(updater, wParam, data);
}

void CallerWindow::KeepAlive(platform::WindowHandle updater, uint32_t periodMs) {
  // Assigning to a std::thread that is still joinable would terminate the process, so an earlier
  // heartbeat ends first.
  StopKeepingAlive();
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_keepingAlive = true;
  }
  m_keepAlive = std::thread([this, updater, periodMs] {
    const platform::CopyDataStruct heartbeat{UPDATER_LINK_HEARTBEAT, 0, nullptr};
    std::unique_lock<std::mutex> lock(m_lock);
    while (m_keepingAlive) {
      // m_lock is free during the send: the window thread needs it to store a report that arrives
      // meanwhile, and would otherwise stall until the send ended.
      lock.unlock();
      {
        std::lock_guard<std::mutex> sending(m_sendLock);
        m_keepAliveOut.store(true);
        platform::SendCopyData(updater, HeartbeatWParam(), heartbeat);
        m_keepAliveOut.store(false);
      }
      lock.lock();
      // Arriving reports signal m_changed as well; the predicate keeps them from cutting the
      // period short, while a stop ends it at once.
      m_changed.wait_for(lock, std::chrono::milliseconds(periodMs),
                         [this] { return !m_keepingAlive; });
    }
  });
}

void CallerWindow::StopKeepingAlive() {
  {
    // Changed under the lock so that the thread cannot miss the signal between testing the flag
    // and going to sleep.
    std::lock_guard<std::mutex> lock(m_lock);
    m_keepingAlive = false;
  }
  m_changed.notify_all();
  if (m_keepAlive.joinable())
    m_keepAlive.join();
}

std::optional<CallerReport> CallerWindow::WaitFor(uint64_t type, uint32_t timeoutMs) {
  std::unique_lock<std::mutex> lock(m_lock);
  std::optional<CallerReport> found;
  m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
    size_t seen = 0;
    for (const CallerReport& report : m_reports) {
      if (report.type != type)
        continue;
      // Skips as many reports of this type as earlier calls handed out: with m_taken at 2, the
      // third one matches. Reports of other types stay available to their own waits.
      if (seen++ == m_taken[type]) {
        found = report;
        return true;
      }
    }
    return false;
  });
  // A timeout leaves the count alone, so a report that comes late goes to the next call.
  if (found)
    ++m_taken[type];
  return found;
}

std::vector<CallerReport> CallerWindow::Reports() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_reports;
}

size_t CallerWindow::CountOf(uint64_t type) const {
  std::lock_guard<std::mutex> lock(m_lock);
  size_t count = 0;
  for (const CallerReport& report : m_reports)
    count += report.type == type;
  return count;
}

}  // namespace orvyn::updater::harness
