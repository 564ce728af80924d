// The WinHTTP backend against the loopback test server: a request takes one operation at a time.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/http/default_http_backend.h"
#include "tools/testserver/test_server.h"

namespace orvyn::platform {
namespace {

using namespace std::chrono_literals;

// What the backend reported for one request, waited on as it comes.
class Notifications {
 public:
  static void Record(HttpHandle, void* context, std::uint32_t status, const void* info,
                     std::uint32_t) {
    auto& self = *static_cast<Notifications*>(context);
    std::lock_guard lock(self.m_mutex);
    if (status == HTTP_CALLBACK_STATUS_REQUEST_ERROR && info != nullptr)
      self.m_errors.push_back(static_cast<const HttpAsyncResult*>(info)->error);
    self.m_statuses.push_back(status);
    self.m_changed.notify_all();
  }

  // True once `status` has been reported (or any completion or failure, for 0) since `from`.
  bool WaitFor(std::uint32_t status, std::size_t from = 0) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, 60s, [&] {
      for (std::size_t i = from; i < m_statuses.size(); ++i) {
        if (status == 0 ? m_statuses[i] != HTTP_CALLBACK_STATUS_HANDLE_CLOSING
                        : m_statuses[i] == status)
          return true;
      }
      return false;
    });
  }

  std::size_t Count() {
    std::lock_guard lock(m_mutex);
    return m_statuses.size();
  }

  std::vector<std::uint32_t> Errors() {
    std::lock_guard lock(m_mutex);
    return m_errors;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::uint32_t> m_statuses;
  std::vector<std::uint32_t> m_errors;
};

constexpr std::uint32_t kEveryNotification =
    HTTP_CALLBACK_FLAG_HANDLES | HTTP_CALLBACK_FLAG_HEADERS_AVAILABLE |
    HTTP_CALLBACK_FLAG_DATA_AVAILABLE | HTTP_CALLBACK_FLAG_READ_COMPLETE |
    HTTP_CALLBACK_FLAG_WRITE_COMPLETE | HTTP_CALLBACK_FLAG_REQUEST_ERROR |
    HTTP_CALLBACK_FLAG_SENDREQUEST_COMPLETE;

// While a read waits on a server that has gone quiet, nothing else may start on the request: the
// system still owns the read's buffer, which a second read or write would replace or resize.
TEST(WinHttpBackendLive, ASecondOperationWhileOneIsInFlightIsRefused) {
  tools::TestServer server;
  tools::TestResponse quiet;
  quiet.patternSize = 1 << 20;
  quiet.stallAfter = 0;  // the head, then silence
  server.SetResponse("/quiet", quiet);
  ASSERT_TRUE(server.Start());

  auto backend = CreateDefaultHttpBackend({5000, 60});
  const HttpHandle session = backend->Open(HttpOpenParams{});
  const HttpHandle connection = backend->Connect(session, u"127.0.0.1", server.Port());
  const HttpHandle request = backend->OpenRequest(connection, u"GET", u"/quiet", 0);
  ASSERT_NE(request, kNullHttpHandle);
  Notifications seen;
  ASSERT_TRUE(backend->SetStatusCallback(request, &Notifications::Record, kEveryNotification));
  ASSERT_TRUE(backend->SendRequest(request, u"", nullptr, 0, 0, &seen));
  ASSERT_TRUE(seen.WaitFor(HTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE));
  ASSERT_TRUE(backend->ReceiveResponse(request));
  ASSERT_TRUE(seen.WaitFor(HTTP_CALLBACK_STATUS_HEADERS_AVAILABLE));

  std::vector<char> first(4096, '\x5A');
  const std::size_t beforeRead = seen.Count();
  ASSERT_TRUE(backend->ReadData(request, first.data(), static_cast<std::uint32_t>(first.size())));

  std::vector<char> second(256 * 1024, '\x5A');
  char16_t head[4096];
  std::uint32_t headBytes = sizeof(head);
  const struct {
    const char* operation;
    std::function<bool()> start;
  } refused[] = {
      {"ReadData",
       [&] {
         return backend->ReadData(request, second.data(),
                                  static_cast<std::uint32_t>(second.size()));
       }},
      {"QueryDataAvailable", [&] { return backend->QueryDataAvailable(request); }},
      {"WriteData", [&] { return backend->WriteData(request, second.data(), 64); }},
      {"ReceiveResponse", [&] { return backend->ReceiveResponse(request); }},
      {"QueryRawHeaders", [&] { return backend->QueryRawHeaders(request, head, &headBytes); }},
      {"SendRequest", [&] { return backend->SendRequest(request, u"", nullptr, 0, 0, &seen); }},
  };
  for (const auto& operation : refused) {
    HttpSetLastError(0);
    EXPECT_FALSE(operation.start()) << operation.operation;
    EXPECT_EQ(HttpGetLastError(), HTTP_ERROR_INCORRECT_HANDLE_STATE) << operation.operation;
  }
  // A refusal leaves the read in flight: it was never reported done.
  EXPECT_EQ(seen.Count(), beforeRead);

  // The server goes away: the one read in flight ends, and the refused ones never touched
  // anything.
  server.Stop();
  EXPECT_TRUE(seen.WaitFor(0, beforeRead));
  EXPECT_EQ(second, std::vector<char>(second.size(), '\x5A'));
  EXPECT_TRUE(backend->CloseHandle(request));
  EXPECT_TRUE(backend->CloseHandle(connection));
  EXPECT_TRUE(backend->CloseHandle(session));
}

}  // namespace
}  // namespace orvyn::platform
