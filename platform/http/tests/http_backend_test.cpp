/*
 * Checks what the default HTTP backend answers before a server is involved. The first test builds
 * the chain of session, connection and request, gives the steps bad handles or arguments, and
 * closes the chain from the request upwards. The second opens sessions with very long time-outs. A
 * refusal shows as a null handle or false, and its reason must be read from the last error before
 * another call replaces it.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/http/default_http_backend.h"

namespace orvyn::platform {
namespace {

// What the platform's backend refuses before anything goes on the wire.
TEST(HttpBackend, RefusesBadHandlesAndArguments) {
  auto backend = CreateDefaultHttpBackend();
  HttpOpenParams named;
  named.accessType = HTTP_ACCESS_TYPE_NAMED_PROXY;
  EXPECT_EQ(backend->Open(named), kNullHttpHandle);  // a named proxy needs a proxy
  EXPECT_EQ(HttpGetLastError(), HTTP_ERROR_INVALID_PARAMETER);

  const HttpHandle session = backend->Open(HttpOpenParams{});
  ASSERT_NE(session, kNullHttpHandle);
  EXPECT_EQ(backend->Connect(session, u"", 80), kNullHttpHandle);
  EXPECT_EQ(HttpGetLastError(), HTTP_ERROR_INVALID_URL);
  // No call here has returned this number, so the handle lookup itself has to fail.
  EXPECT_EQ(backend->Connect(session + 100, u"a.test", 80), kNullHttpHandle);
  EXPECT_EQ(HttpGetLastError(), HTTP_ERROR_INVALID_HANDLE);

  const HttpHandle connection = backend->Connect(session, u"a.test", 0);
  ASSERT_NE(connection, kNullHttpHandle);
  EXPECT_EQ(backend->OpenRequest(session, u"GET", u"/", 0), kNullHttpHandle);  // not a connection
  EXPECT_EQ(HttpGetLastError(), HTTP_ERROR_INVALID_HANDLE);

  struct Case {
    std::u16string method;
    std::u16string path;
    std::uint32_t error;
  };
  const Case refused[] = {
      {u"GET\r\nX: y", u"/", HTTP_ERROR_INVALID_PARAMETER},
      {u"G T", u"/", HTTP_ERROR_INVALID_PARAMETER},
      {u"GET", u"/a b", HTTP_ERROR_INVALID_URL},
      {u"GET", u"/a\r\nHost: evil", HTTP_ERROR_INVALID_URL},
  };
  for (const auto& c : refused) {
    // Cleared first, so that the error left by the previous row cannot pass for this one's.
    HttpSetLastError(0);
    EXPECT_EQ(backend->OpenRequest(connection, c.method, c.path, 0), kNullHttpHandle);
    EXPECT_EQ(HttpGetLastError(), c.error);
  }

  // A path without its leading slash is accepted, unlike the blank and the line break refused
  // above.
  const HttpHandle request =
      backend->OpenRequest(connection, u"GET", u"path?q=1", HTTP_FLAG_SECURE);
  ASSERT_NE(request, kNullHttpHandle);
  std::uint32_t size = 0;
  EXPECT_FALSE(backend->QueryRawHeaders(request, nullptr, &size));  // nothing received yet
  EXPECT_EQ(HttpGetLastError(), HTTP_ERROR_INCORRECT_HANDLE_STATE);
  EXPECT_FALSE(backend->WriteData(request, "x", 1));  // not sent
  EXPECT_EQ(HttpGetLastError(), HTTP_ERROR_INCORRECT_HANDLE_STATE);
  EXPECT_FALSE(backend->ReceiveResponse(request));
  // Announces five body bytes but passes a null pointer for them.
  EXPECT_FALSE(backend->SendRequest(request, u"", nullptr, 5, 5, nullptr));
  EXPECT_EQ(HttpGetLastError(), HTTP_ERROR_INVALID_PARAMETER);

  EXPECT_TRUE(backend->CloseHandle(request));
  // The first close has already given the handle up, so a second one must fail.
  EXPECT_FALSE(backend->CloseHandle(request));
  EXPECT_EQ(HttpGetLastError(), HTTP_ERROR_INVALID_HANDLE);
  EXPECT_TRUE(backend->CloseHandle(connection));
  EXPECT_TRUE(backend->CloseHandle(session));
}

// A bound longer than the system can count is cut to the longest it takes; it never wraps into a
// negative value that would make every session fail to open.
TEST(HttpBackend, LongTimeOutsStillOpenASession) {
  // 3000000 s is 3000000000 ms, past the signed 32-bit maximum of 2147483647. In the second row
  // even the multiplication by 1000 would overflow a `long`.
  const HttpTimeouts cases[] = {
      {60000, 3000000},
      {std::numeric_limits<long>::max(), std::numeric_limits<long>::max()},
  };
  for (const auto& timeouts : cases) {
    auto backend = CreateDefaultHttpBackend(timeouts);
    const HttpHandle session = backend->Open(HttpOpenParams{});
    EXPECT_NE(session, kNullHttpHandle)
        << timeouts.connectMs << " " << timeouts.lowSpeedSeconds << ": " << HttpGetLastError();
    backend->CloseHandle(session);
  }
}

}  // namespace
}  // namespace orvyn::platform
