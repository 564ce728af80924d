/*
 * Pins down three helpers of the HTTP code: the mapping from libcurl result codes to HTTP error
 * numbers, the conversions between UTF-8 and UTF-16, and the last-error value. The tests are
 * independent of each other. Only the last one works on shared state, setting an error on its own
 * thread and reading it from a second one.
 */
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/http/curl_error_map.h"
#include "platform/http/http_platform.h"
#include "platform/http/http_utf16.h"

namespace orvyn::platform {
namespace {

TEST(CurlErrorMap, EveryFamilyMapsToItsNumber) {
  struct Case {
    CURLcode code;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {CURLE_OK, 0},
      {CURLE_OPERATION_TIMEDOUT, 12002},
      {CURLE_URL_MALFORMAT, 12005},
      {CURLE_UNSUPPORTED_PROTOCOL, 12005},
      {CURLE_COULDNT_RESOLVE_HOST, 12007},
      {CURLE_COULDNT_CONNECT, 12029},
      {CURLE_SEND_ERROR, 12030},
      {CURLE_RECV_ERROR, 12030},
      {CURLE_PARTIAL_FILE, 12030},
      {CURLE_WEIRD_SERVER_REPLY, 12152},
      {CURLE_GOT_NOTHING, 12152},
      {CURLE_TOO_MANY_REDIRECTS, 12156},
      {CURLE_PEER_FAILED_VERIFICATION, 12175},
      {CURLE_SSL_CONNECT_ERROR, 12175},
      {CURLE_SSL_CACERT_BADFILE, 12175},
      {CURLE_WRITE_ERROR, 12004},
      {CURLE_OUT_OF_MEMORY, 12004},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MapCurlCodeToHttpError(c.code), c.expected) << "CURLcode " << c.code;
  }
}

TEST(HttpUtf16, RoundTripsAndReplacesInvalidInput) {
  // Holds a two-byte and a four-byte character; the latter becomes a surrogate pair in UTF-16.
  const std::string text = "GET /p\xC3\xA4th?\xF0\x9F\x98\x80";
  EXPECT_EQ(HttpUtf16ToUtf8(HttpUtf8ToUtf16(text)), text);
  // The literal is split because a hex escape swallows the hex digits after it: `\xFFb` would be
  // one escape.
  EXPECT_EQ(HttpUtf8ToUtf16("a\xFF"
                            "b"),
            u"a\uFFFDb");
  EXPECT_EQ(HttpUtf8ToUtf16("\xC3"), u"\uFFFD");            // truncated sequence at the end
  EXPECT_EQ(HttpUtf8ToUtf16("\xC0\x80"), u"\uFFFD\uFFFD");  // overlong form
  EXPECT_EQ(HttpUtf16ToUtf8(std::u16string(1, char16_t(0xD800))),
            "\xEF\xBF\xBD");  // lone surrogate
}

TEST(HttpLastError, IsPerThread) {
  HttpSetLastError(12002);
  // Starts at 1, so the 0 expected below must come from the new thread.
  std::uint32_t seen = 1;
  std::thread([&] { seen = HttpGetLastError(); }).join();
  EXPECT_EQ(seen, 0u);
  EXPECT_EQ(HttpGetLastError(), 12002u);
}

}  // namespace
}  // namespace orvyn::platform
