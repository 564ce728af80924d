/*
 * Drives the libcurl backend through its public calls without needing a server: the requests are
 * either closed unsent or fail before connecting. Status callbacks write into atomics on the
 * test's stack, because notifications may come from a backend thread while the test polls. Between
 * them the tests check the closing notification, when threads start, and how a refused option is
 * reported.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/http/curl_http_backend.h"

namespace orvyn::platform {
namespace {

struct Closing {
  std::atomic<int> count{0};
};

// The handles flag covers created and closing together, so the status is checked to count closings
// alone.
void CountClosing(HttpHandle, void* context, std::uint32_t status, const void*, std::uint32_t) {
  if (status == HTTP_CALLBACK_STATUS_HANDLE_CLOSING)
    ++static_cast<Closing*>(context)->count;
}

// Two requests of one session are closed on either side of the session's own closing, each with
// its own counter, so a missing or repeated notification can be traced to its request.
TEST(CurlHttpBackend, ReportsClosingOnceEvenAfterTheSessionStopped) {
  auto backend = CreateCurlHttpBackend();
  const HttpHandle session = backend->Open(HttpOpenParams{});
  const HttpHandle connection = backend->Connect(session, u"a.test", 80);
  Closing open;
  Closing late;
  const HttpHandle first = backend->OpenRequest(connection, u"GET", u"/", 0);
  const HttpHandle second = backend->OpenRequest(connection, u"GET", u"/", 0);
  ASSERT_TRUE(backend->SetContextValue(first, &open));
  ASSERT_TRUE(backend->SetStatusCallback(first, &CountClosing, HTTP_CALLBACK_FLAG_HANDLES));
  ASSERT_TRUE(backend->SetContextValue(second, &late));
  ASSERT_TRUE(backend->SetStatusCallback(second, &CountClosing, HTTP_CALLBACK_FLAG_HANDLES));

  ASSERT_TRUE(backend->CloseHandle(first));
  // The closing may arrive from another thread, so the test polls, for about two seconds at least,
  // before it gives up.
  for (int i = 0; i < 2000 && open.count == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(open.count.load(), 1);

  ASSERT_TRUE(backend->CloseHandle(session));
  ASSERT_TRUE(backend->CloseHandle(second));  // closed on this thread: the backend thread is gone
  EXPECT_EQ(late.count.load(), 1);
  // Stopping the session must not report the first request's closing a second time.
  EXPECT_EQ(open.count.load(), 1);
  backend->CloseHandle(connection);
}

// Linux lists each thread of the process as one entry in this directory.
size_t ThreadCount() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
    ++count;
  return count;
}

// Opening a session, as a program does that may never download, starts nothing yet; a request
// that never went out still closes, on its caller's thread, once the session is gone.
TEST(CurlHttpBackend, ASessionThatNeverSendsRunsNoThread) {
  auto backend = CreateCurlHttpBackend();
  // Taken after the backend is created, so only threads started by the session or its requests can
  // change the count.
  const size_t before = ThreadCount();
  const HttpHandle session = backend->Open(HttpOpenParams{});
  const HttpHandle connection = backend->Connect(session, u"a.test", 80);
  const HttpHandle request = backend->OpenRequest(connection, u"GET", u"/", 0);
  ASSERT_NE(request, kNullHttpHandle);
  Closing closing;
  ASSERT_TRUE(backend->SetContextValue(request, &closing));
  ASSERT_TRUE(backend->SetStatusCallback(request, &CountClosing, HTTP_CALLBACK_FLAG_HANDLES));
  EXPECT_EQ(ThreadCount(), before);

  const HttpHandle late = backend->OpenRequest(connection, u"GET", u"/", 0);
  ASSERT_NE(late, kNullHttpHandle);

  ASSERT_TRUE(backend->CloseHandle(session));
  ASSERT_TRUE(backend->CloseHandle(request));
  // No waiting loop here: the closing has to be reported before CloseHandle returns.
  EXPECT_EQ(closing.count.load(), 1);
  // The request handle is still open, but its session is gone, so the send is refused at once
  // instead of through a notification.
  EXPECT_FALSE(backend->SendRequest(late, u"", nullptr, 0, 0, nullptr));  // nothing starts now
  EXPECT_EQ(ThreadCount(), before);
  backend->CloseHandle(late);
  backend->CloseHandle(connection);
}

struct Outcome {
  std::atomic<std::uint32_t> error{0};
  std::atomic<bool> sent{false};
};

void RecordOutcome(HttpHandle, void* context, std::uint32_t status, const void* info,
                   std::uint32_t) {
  auto* outcome = static_cast<Outcome*>(context);
  // The payload is an HttpAsyncResult only for this status, so it must not be cast before the
  // check.
  if (status == HTTP_CALLBACK_STATUS_REQUEST_ERROR)
    outcome->error = static_cast<const HttpAsyncResult*>(info)->error;
  if (status == HTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE)
    outcome->sent = true;
}

// libcurl refuses texts over 8,000,000 bytes. A request must not go out without the agent it was
// given: it fails before it connects anywhere (a connection to port 1 would be refused instead).
TEST(CurlHttpBackend, AnOptionLibcurlRefusesFailsTheRequest) {
  auto backend = CreateCurlHttpBackend();
  HttpOpenParams params;
  // Each 'a' is one byte in UTF-8, so this is 8,000,001 bytes, one over the limit. Open still
  // succeeds, and the refusal shows only once a request is sent.
  params.agent = std::u16string(8000001, u'a');
  const HttpHandle session = backend->Open(params);
  ASSERT_NE(session, kNullHttpHandle);
  const HttpHandle connection = backend->Connect(session, u"127.0.0.1", 1);
  const HttpHandle request = backend->OpenRequest(connection, u"GET", u"/", 0);
  ASSERT_NE(request, kNullHttpHandle);
  Outcome outcome;
  ASSERT_TRUE(backend->SetContextValue(request, &outcome));
  ASSERT_TRUE(backend->SetStatusCallback(
      request, &RecordOutcome,
      HTTP_CALLBACK_FLAG_REQUEST_ERROR | HTTP_CALLBACK_FLAG_SENDREQUEST_COMPLETE));
  // The start is accepted, and the failure then comes through the callback.
  ASSERT_TRUE(backend->SendRequest(request, u"", nullptr, 0, 0, &outcome));
  // Either notification ends the wait. If neither comes, the error stays 0 and the expectation
  // below fails.
  for (int i = 0; i < 5000 && outcome.error == 0 && !outcome.sent; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(outcome.error.load(), HTTP_ERROR_INTERNAL_ERROR);
  EXPECT_FALSE(outcome.sent.load());
  backend->CloseHandle(request);
  backend->CloseHandle(connection);
  backend->CloseHandle(session);
}

}  // namespace
}  // namespace orvyn::platform
