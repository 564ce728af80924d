/*
 * Checks that test responses and recorded requests survive being written as one line of text and
 * read back. Each round trip encodes a value, decodes the line and compares field by field, with
 * bytes chosen to break a careless encoding: blanks, line ends, zero bytes and empty texts.
 * Damaged lines must give an empty optional rather than a partly filled record.
 */
#include <gtest/gtest.h>

#include "tools/testserver/test_server_wire.h"

namespace orvyn::tools {
namespace {

// Gives each field that ExpectSame compares a value of its own. A new field of TestResponse
// belongs in both functions, or its loss on the way goes unnoticed.
TestResponse EveryFieldSet() {
  TestResponse response;
  response.status = 206;
  response.reason = "Partial Content";
  // One value holds a blank, which also separates the fields on the line, and the other is empty.
  response.headers = {{"X-Patch-Module", "boot game"}, {"content-type", ""}};
  // The length is given because the text contains a zero byte, at which a plain C string would
  // end. Counting it and the final byte makes 7.
  response.body = std::string("a b\r\n\0\xff", 7);
  response.patternSize = 3u << 20;
  response.bodyFile = "patch/D2026.patch";
  response.rawHead = "HTTP/1.1 200 OK\r\n\r\n";
  response.chunked = true;
  response.chunkSize = 3;
  response.honourRanges = true;
  response.headDelay = std::chrono::milliseconds(250);
  response.stallAfter = 1000;
  // Zero must arrive as a value and not be mistaken for a field left unset.
  response.resetAfter = 0;
  response.corruptOffset = 7;
  response.closeWithoutResponse = true;
  response.bodyRoot = "/srv/files";
  return response;
}

void ExpectSame(const TestResponse& a, const TestResponse& b) {
  EXPECT_EQ(a.status, b.status);
  EXPECT_EQ(a.reason, b.reason);
  EXPECT_EQ(a.headers, b.headers);
  EXPECT_EQ(a.body, b.body);
  EXPECT_EQ(a.patternSize, b.patternSize);
  EXPECT_EQ(a.bodyFile, b.bodyFile);
  EXPECT_EQ(a.rawHead, b.rawHead);
  EXPECT_EQ(a.chunked, b.chunked);
  EXPECT_EQ(a.chunkSize, b.chunkSize);
  EXPECT_EQ(a.honourRanges, b.honourRanges);
  EXPECT_EQ(a.headDelay, b.headDelay);
  EXPECT_EQ(a.stallAfter, b.stallAfter);
  EXPECT_EQ(a.resetAfter, b.resetAfter);
  EXPECT_EQ(a.corruptOffset, b.corruptOffset);
  EXPECT_EQ(a.closeWithoutResponse, b.closeWithoutResponse);
  EXPECT_EQ(a.bodyRoot, b.bodyRoot);
}

// Absent optionals stay absent and an empty raw head is not taken for a missing one.
TEST(TestServerWire, AnswersCrossTheChannelUnchanged) {
  TestResponse emptyHead;
  // Sets the optional to an empty string, which differs from the unset one in TestResponse{}.
  emptyHead.rawHead.emplace();
  for (const TestResponse& response : {TestResponse{}, EveryFieldSet(), emptyHead}) {
    const std::string line = EncodeTestResponse(response);
    // A line end inside would split the record in two for a reader that takes one line at a time,
    // and EveryFieldSet has them in its body and raw head.
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    const auto decoded = DecodeTestResponse(line);
    ASSERT_TRUE(decoded.has_value()) << line;
    ExpectSame(*decoded, response);
  }
}

TEST(TestServerWire, RequestsCrossTheChannelUnchanged) {
  RecordedRequest request;
  request.method = "POST";
  request.target = "/version?x=1";
  request.version = "HTTP/1.1";
  request.headers = {{"Host", "127.0.0.1:80"}, {"X-Hash-Check", "enabled"}};
  request.rawHead = "POST /version?x=1 HTTP/1.1\r\nHost: 127.0.0.1:80\r\n\r\n";
  request.body = std::string("\0\x01 body", 7);
  // Deliberately unrelated to the 7 bytes of body: the log may keep only the start of a body, so
  // the size travels as a field of its own and must not be worked out again from the text.
  request.bodySize = 1u << 30;
  const auto decoded = DecodeRecordedRequest(EncodeRecordedRequest(request));
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->method, request.method);
  EXPECT_EQ(decoded->target, request.target);
  EXPECT_EQ(decoded->version, request.version);
  EXPECT_EQ(decoded->headers, request.headers);
  EXPECT_EQ(decoded->rawHead, request.rawHead);
  EXPECT_EQ(decoded->body, request.body);
  EXPECT_EQ(decoded->bodySize, request.bodySize);
}

TEST(TestServerWire, MalformedLinesAreRefused) {
  // The base for the damaged lines. Cutting two characters drops exactly one field only while the
  // last field is a single character, and the last three cases replace the first field, up to the
  // first blank.
  const std::string good = EncodeRecordedRequest(RecordedRequest{});
  const std::string cases[] = {
      "",
      good.substr(0, good.size() - 2),           // a field short
      good + " 1",                               // a field too many
      "=4 " + good.substr(good.find(' ') + 1),   // odd hex
      "=zz " + good.substr(good.find(' ') + 1),  // not hex
      "GET " + good.substr(good.find(' ') + 1),  // a text without its mark
  };
  for (const auto& line : cases)
    EXPECT_FALSE(DecodeRecordedRequest(line).has_value()) << line;
  EXPECT_FALSE(DecodeTestResponse("200 =4f4b 99").has_value());  // more headers than the line holds
}

}  // namespace
}  // namespace orvyn::tools
