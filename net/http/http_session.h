#pragma once
// The process's HTTP session: it opens the platform session, makes, owns and deletes requests, and
// drives them. One thread pumps; every asynchronous request's callbacks run inside its Pump.

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include "net/http/http_request.h"
#include "net/http/http_url_parts.h"
#include "platform/http/http_platform.h"
#include "platform/threads/manual_reset_event.h"

namespace orvyn::net {

struct HttpSessionSettings {
  std::string agent;
  std::string proxy;  // "host:port"; empty means no proxy
  // PEM file of the authorities that sign server certificates; empty means the system's. The one
  // setting through which tests and the local servers hand over their test authority.
  std::string caBundle;
};

class HttpSession {
 public:
  // The longest wait between two passes while requests are active, should an event go unnoted.
  static constexpr std::uint32_t ACTIVE_WAIT_MS = 10;
  // The rest after a pass while no request is active.
  static constexpr std::uint32_t IDLE_PAUSE_MS = 100;

  // Without a backend, the platform's own with its default time-outs.
  explicit HttpSession(std::shared_ptr<platform::HttpBackend> backend = nullptr);
  virtual ~HttpSession();
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;

  // 10021 on an open session (settings kept); a refused platform open pushes the platform error.
  bool Open(const HttpSessionSettings& settings);
  // Cancels and releases every request, pumps on this thread until all have come to rest, closes.
  void Close();
  // One pass over every request; true when one of them handled an event.
  bool Pump();
  // The pause after a pass: the idle pause while no request is active, else 0 (a wait for events).
  std::uint32_t GetPumpPause() const { return m_pumpPause.load(); }
  // Replaces the idle pause from the next pass on (tests: a rest so long that only a wake ends it).
  void SetIdlePause(std::uint32_t milliseconds) { m_idlePause.store(milliseconds); }
  // Waits at most `milliseconds` for an event that the last pass did not take; true when one came.
  // While requests are active the pumping thread waits here between passes rather than only
  // yielding: a thread that yields in a loop keeps its processor from the threads that deliver the
  // very events it waits for, and from any other program, whenever processors are few.
  bool WaitForEvents(std::uint32_t milliseconds) { return m_eventWaiting.WaitFor(milliseconds); }
  // Called by the requests, on any thread, once an event is queued for the next pass.
  void NoteEventQueued();

  // Null with 10014 on a closed session.
  HttpRequest* CreateRequest();
  // Gives a request of this session back and nulls the caller's pointer; a pointer the session
  // does not hold (null, already given back, another session's) is left as it is. A busy request
  // is deleted by a later pump pass once it has come to rest.
  void ReleaseRequest(HttpRequest*& request);

  // Used by HttpRequest::Open. A port outside 0-65535 is refused as an invalid URL.
  platform::HttpHandle Connect(const HttpUrlParts& parts);
  platform::HttpBackend& Backend() { return *m_backend; }

  const std::string& GetAgent() const { return m_agent; }
  const std::string& GetProxy() const { return m_proxy; }
  bool IsOpen() const { return m_handle.load() != platform::kNullHttpHandle; }

 private:
  std::shared_ptr<platform::HttpBackend> m_backend;
  mutable std::recursive_mutex m_lock;
  std::atomic<platform::HttpHandle> m_handle{platform::kNullHttpHandle};
  std::string m_agent = "KESTREL HTTP CLIENT 0.1";
  std::string m_proxy;
  std::string m_caBundle;
  std::list<std::unique_ptr<HttpRequest>> m_active;
  std::list<std::unique_ptr<HttpRequest>> m_retiring;
  std::atomic<std::uint32_t> m_pumpPause{0};
  std::atomic<std::uint32_t> m_idlePause{IDLE_PAUSE_MS};
  platform::ManualResetEvent m_eventWaiting{false};
  std::atomic<bool> m_eventNoted{false};  // the event is set, or about to be: no need to set it
  int m_pumpDepth = 0;  // > 0 while a pass runs on the lock's owner: nothing is deleted then
};

}  // namespace orvyn::net
