/*
 * Feeds tables of status lines and decimal texts to HttpStatusLine and ReadHttpDecimal and
 * compares the parsed fields. Failing lines matter as much as good ones: what was read before the
 * failure is kept, while the code stays -1 and the length 0.
 */
#include <gtest/gtest.h>

#include "net/http/http_status_line.h"

namespace orvyn::net {
namespace {

TEST(HttpStatusLine, ParsesTableOfLines) {
  struct Case {
    const char* text;
    bool ok;
    const char* protocol;
    int major, minor, code;
    const char* reason;
    std::uint64_t length;
  };
  // The length counts the first line with its CR LF and nothing after it: "HTTP/1.1 200 OK" is 15
  // characters, so 17 with the line end. A code too large for int is held at 2147483647.
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\n", true, "HTTP", 1, 1, 200, "OK", 17},
      {"HTTP/1.1 404 Not Found\r\nServer: x\r\n\r\n", true, "HTTP", 1, 1, 404, "Not Found", 24},
      {"HTTP/1.0 204 \r\n", true, "HTTP", 1, 0, 204, "", 15},
      {"HTTP/1.1 200 OK", true, "HTTP", 1, 1, 200, "OK", 15},  // no line end at all
      {"HTTP/1.1 200\r\n", false, "HTTP", 1, 1, -1, "", 0},    // no blank after the code
      {"HTTP/1 200 OK\r\n", false, "HTTP", 0, 0, -1, "", 0},   // version without '.'
      {"HTTP/1.1 200 OK\n", false, "", 0, 0, -1, "", 0},       // bare LF
      {"\nHTTP/1.1 200 OK", false, "", 0, 0, -1, "", 0},       // LF at the very start
      {"HTTP 200 OK\r\n", false, "", 0, 0, -1, "", 0},         // no '/'
      {"HTTP/\r\n", false, "HTTP", 0, 0, -1, "", 0},
      {"HTTP/1.1 99999999999 Big\r\n", true, "HTTP", 1, 1, 2147483647, "Big", 26},
      {"HTTP/1.1\r\n 200 OK\r\n", false, "HTTP", 1, 0, -1, "",
       0},  // the blank lies on the next line
      {"", false, "", 0, 0, -1, "", 0},
  };
  for (const auto& c : cases) {
    // A fresh object per row, so fields kept from one line cannot satisfy the next row.
    HttpStatusLine line;
    EXPECT_EQ(line.Parse(c.text), c.ok) << c.text;
    EXPECT_EQ(line.GetProtocol(), c.protocol) << c.text;
    EXPECT_EQ(line.GetMajorVersion(), c.major) << c.text;
    EXPECT_EQ(line.GetMinorVersion(), c.minor) << c.text;
    EXPECT_EQ(line.GetStatusCode(), c.code) << c.text;
    EXPECT_EQ(line.GetReason(), c.reason) << c.text;
    EXPECT_EQ(line.GetLineLength(), c.length) << c.text;
  }
}

TEST(HttpStatusLine, NullTextFailsAndConstructorParses) {
  HttpStatusLine line;
  EXPECT_FALSE(line.Parse(nullptr));
  HttpStatusLine parsed("HTTP/1.1 301 Moved\r\n");
  EXPECT_EQ(parsed.GetStatusCode(), 301);
}

TEST(HttpStatusLine, ReadTokenStopsAtTheBound) {
  const char text[] = "abc/def";
  std::string out = "old";
  // The result points at the delimiter itself, not past it. The bound is exclusive: with text + 3
  // the '/' at index 3 is out of reach.
  EXPECT_EQ(HttpStatusLine::ReadToken(text, text + 7, '/', out), text + 3);
  EXPECT_EQ(out, "abc");
  EXPECT_EQ(HttpStatusLine::ReadToken(text, text + 3, '/', out), nullptr);  // beyond the bound
  EXPECT_EQ(out, "");
  EXPECT_EQ(HttpStatusLine::ReadToken(text + 7, text + 7, '/', out), nullptr);
}

TEST(HttpDecimal, ReadsLikeTheHeadParsers) {
  struct Case {
    const char* text;
    int value;
  };
  // Leading blanks and a sign are accepted, reading stops at the first non-digit, and overflow is
  // clamped. The smallest int is written as a subtraction because 2147483648 does not fit an int.
  const Case cases[] = {{"200", 200}, {"  -7x", -7}, {"+12", 12},
                        {"", 0},      {"abc", 0},    {"-99999999999", -2147483647 - 1}};
  for (const auto& c : cases) {
    const char* end = c.text + std::char_traits<char>::length(c.text);
    EXPECT_EQ(ReadHttpDecimal(c.text, end), c.value) << c.text;
  }
}

}  // namespace
}  // namespace orvyn::net
