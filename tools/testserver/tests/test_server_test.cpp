/*
 * Runs a TestServer on the loopback interface and checks it from the client's side: request bytes
 * go out over a plain socket and the bytes that come back are compared with what the server was
 * told to answer. A typical test sets a response, handler or file root, lets Talk do one exchange
 * on its own connection, and compares the head's start and the part that Body cuts out. Responses,
 * handler and log belong to the server object and build up during a test, so the order of calls
 * within a test matters. The fixture gives each of its tests a fresh, started server.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "testsupport/temp_folder.h"
#include "tools/testserver/test_server.h"
#include "tools/testserver/tests/loopback_client.h"

namespace orvyn::tools {
namespace {

// What one connection yielded: the bytes read until the close or the deadline, head included, and
// whether it ended in a connection reset. After a failed connect both keep their defaults, so the
// caller sees an empty answer and its comparisons fail.
struct Exchange {
  std::string received;
  bool reset = false;
};

// Sends raw bytes to the server and reads until it closes (bounded by a deadline).
Exchange Talk(std::uint16_t port, const std::string& request,
              std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  Exchange exchange;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
    return exchange;
  }
  (void)!::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  // The time starts after connect and send, so the limit bounds the reading alone.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  char buffer[65536];
  while (std::chrono::steady_clock::now() < deadline) {
    // Waiting in slices of 20 ms lets the loop look at the deadline while the server is silent. A
    // bare recv would block for as long as a stalled connection stays open.
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, 20) <= 0)
      continue;
    ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
    // errno is read straight after recv, before another call can change it. An orderly close gives
    // 0 and leaves reset false, which is how a test tells the two endings apart.
    if (got < 0)
      exchange.reset = errno == ECONNRESET;
    if (got <= 0)
      break;
    exchange.received.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return exchange;
}

// Returns what follows the first blank line, the 4 being the length of its two CRLFs. Chunk
// framing is left in, and a head that never ended gives an empty string, just as an empty body
// does.
std::string Body(const std::string& received) {
  auto end = received.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : received.substr(end + 4);
}

class TestServerTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests can use the port without
  // checking the start themselves.
  void SetUp() override { ASSERT_TRUE(server.Start()); }
  TestServer server;
};

TEST_F(TestServerTest, AnswersScriptedResponses) {
  TestResponse exact;
  // The lower-case name, the doubled blanks and the trailing blank would be lost if the server
  // rebuilt the head from parsed fields, so the comparison shows that it is sent byte for byte.
  exact.rawHead = "HTTP/1.1 200 OK\r\ncontent-length: 3\r\nX-Odd:  two  blanks \r\n\r\n";
  exact.body = "abc";
  server.SetResponse("/exact", exact);

  TestResponse pattern;
  // Larger than Talk's buffer of 65536 bytes, so the whole body takes more than one read to
  // collect.
  pattern.patternSize = 100000;
  pattern.honourRanges = true;
  server.SetResponse("/file", pattern);

  TestResponse chunked;
  chunked.body = "hello, chunked world";
  chunked.chunked = true;
  // The body has 20 bytes, so pieces of 7 give chunks of 7, 7 and 6, followed by the closing chunk
  // of size 0.
  chunked.chunkSize = 7;
  server.SetResponse("/chunked", chunked);

  TestResponse corrupt;
  corrupt.patternSize = 10;
  corrupt.corruptOffset = 4;
  server.SetResponse("/corrupt", corrupt);

  std::string flipped = TestServer::PatternBody(10);
  // The corrupt byte is expected as the complement of the pattern's byte. The cast is needed
  // because ~ works on an int.
  flipped[4] = static_cast<char>(~flipped[4]);

  // headStart must stand at the very beginning of the answer, headContains anywhere in it, and
  // body must match in full. An empty headContains is found in any text, so it switches that check
  // off.
  struct Case {
    const char* name;
    std::string request;
    std::string headStart;
    std::string headContains;
    std::string body;
  };
  // Ranges count from 0 and include their last byte: 5-9 is five bytes, the open 99990- is the
  // last ten of 100000, and 100000- begins one past the end and gets 416. The query in /file?x=1
  // does not keep the response set for /file from being found.
  const Case cases[] = {
      {"exact head", "GET /exact HTTP/1.1\r\nHost: x\r\n\r\n", exact.rawHead.value(), "", "abc"},
      {"whole file", "GET /file?x=1 HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK\r\n",
       "Content-Length: 100000\r\n", TestServer::PatternBody(100000)},
      {"range", "GET /file HTTP/1.1\r\nRange: bytes=99990-\r\n\r\n",
       "HTTP/1.1 206 Partial Content\r\n", "Content-Range: bytes 99990-99999/100000\r\n",
       TestServer::PatternBody(10, 99990)},
      {"closed range", "GET /file HTTP/1.1\r\nRange: bytes=5-9\r\n\r\n",
       "HTTP/1.1 206 Partial Content\r\n", "Content-Length: 5\r\n", TestServer::PatternBody(5, 5)},
      {"range past end", "GET /file HTTP/1.1\r\nRange: bytes=100000-\r\n\r\n",
       "HTTP/1.1 416 Range Not Satisfiable\r\n", "Content-Range: bytes */100000\r\n", ""},
      {"chunked", "GET /chunked HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK\r\n",
       "Transfer-Encoding: chunked\r\n",
       "7\r\nhello, \r\n7\r\nchunked\r\n6\r\n world\r\n0\r\n\r\n"},
      {"corrupt byte", "GET /corrupt HTTP/1.1\r\n\r\n", "HTTP/1.1 200 OK\r\n", "", flipped},
      {"unknown", "GET /nothing HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found\r\n", "", ""},
  };
  for (const auto& c : cases) {
    Exchange exchange = Talk(server.Port(), c.request);
    // compare stops at the end of a shorter text, so a cut or empty answer fails the check instead
    // of throwing.
    EXPECT_EQ(exchange.received.compare(0, c.headStart.size(), c.headStart), 0)
        << c.name << "\n"
        << exchange.received.substr(0, 200);
    EXPECT_NE(exchange.received.find(c.headContains), std::string::npos) << c.name;
    EXPECT_EQ(Body(exchange.received), c.body) << c.name;
  }
}

TEST_F(TestServerTest, LogsEveryRequestAsSent) {
  // No response is set for /up, so the default one answers. The test looks at the log and not at
  // the reply.
  server.SetDefaultResponse(TestResponse{});
  Talk(server.Port(),
       "POST /up?a=b HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Case: MiXed \r\nContent-Length: "
       "5\r\n\r\nhello");
  ASSERT_TRUE(server.WaitForRequests(1, std::chrono::seconds(5)));
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/up?a=b");
  EXPECT_EQ(requests[0].version, "HTTP/1.1");
  EXPECT_EQ(requests[0].body, "hello");
  // The raw head keeps the blank after MiXed and the closing empty line, while the parsed header
  // below has that blank trimmed. The name keeps its case in both.
  EXPECT_EQ(
      requests[0].rawHead,
      "POST /up?a=b HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Case: MiXed \r\nContent-Length: 5\r\n\r\n");
  // Checked fatally, because the next line indexes the list. Headers stay in the order sent, so
  // X-Case is at 1.
  ASSERT_EQ(requests[0].headers.size(), 3u);
  EXPECT_EQ(requests[0].headers[1], (std::pair<std::string, std::string>("X-Case", "MiXed")));
}

TEST_F(TestServerTest, ResetsAndStallsMidBody) {
  TestResponse reset;
  // Far larger than both cut points, so the reset and the stall fall inside the body and not at
  // its end.
  reset.patternSize = 1 << 20;
  reset.resetAfter = 1000;
  server.SetResponse("/reset", reset);
  TestResponse stall;
  stall.patternSize = 1 << 20;
  stall.stallAfter = 500;
  server.SetResponse("/stall", stall);

  Exchange broken = Talk(server.Port(), "GET /reset HTTP/1.1\r\n\r\n");
  EXPECT_TRUE(broken.reset);
  // An upper bound only: a reset may throw away bytes that had arrived but were not yet read, so
  // the exact count is not fixed.
  EXPECT_LE(Body(broken.received).size(), 1000u);

  const auto start = std::chrono::steady_clock::now();
  // The stalled server neither sends nor closes, so Talk runs into its 300 ms limit. Had the
  // server closed early, Talk would return sooner and the elapsed time below would fall short.
  Exchange silent =
      Talk(server.Port(), "GET /stall HTTP/1.1\r\n\r\n", std::chrono::milliseconds(300));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(Body(silent.received), TestServer::PatternBody(500));
}

// A stall released while it holds a connection: the same connection goes on with the rest of the
// body, and a request that comes later is not held at all.
TEST_F(TestServerTest, AReleasedStallSendsTheRestOfTheBody) {
  constexpr std::size_t kSize = 300000;
  constexpr std::size_t kHeld = 100000;
  TestResponse stall;
  stall.patternSize = kSize;
  stall.stallAfter = kHeld;
  server.SetResponse("/held", stall);

  // Talk closes its socket before it returns, so this test keeps its own connection open across
  // the release.
  const int fd = testing::ConnectToLoopback(server.Port());
  ASSERT_GE(fd, 0);
  const std::string request = "GET /held HTTP/1.1\r\n\r\n";
  ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(request.size()));
  std::string received;
  bool closed = false;
  // Reads until `enough` holds or the server closes, within a bound.
  const auto readUntil = [&](const std::function<bool()>& enough) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    char buffer[65536];
    while (!enough() && !closed && std::chrono::steady_clock::now() < deadline) {
      pollfd entry{fd, POLLIN, 0};
      if (::poll(&entry, 1, 20) <= 0)
        continue;
      const ssize_t got = ::recv(fd, buffer, sizeof(buffer), 0);
      if (got <= 0)
        closed = true;
      else
        received.append(buffer, static_cast<std::size_t>(got));
    }
  };
  // Stops at the first read that brings the body to 100000 bytes. The equality below then also
  // shows that no byte past the stall point came with it.
  readUntil([&] { return Body(received).size() >= kHeld; });
  EXPECT_FALSE(closed);
  ASSERT_EQ(Body(received).size(), kHeld);

  server.ReleaseStalls();
  // This condition never holds, so reading ends with the server's close or after 20 seconds, and
  // closed tells which of the two it was.
  readUntil([] { return false; });
  ::close(fd);
  EXPECT_TRUE(closed);
  EXPECT_EQ(Body(received), TestServer::PatternBody(kSize));
  // The response for /held still has its stallAfter, so a full body here means that the release
  // stays in force for later requests.
  EXPECT_EQ(Body(Talk(server.Port(), "GET /held HTTP/1.1\r\n\r\n").received),
            TestServer::PatternBody(kSize));
}

TEST_F(TestServerTest, DelaysTheHead) {
  TestResponse late;
  late.headDelay = std::chrono::milliseconds(300);
  server.SetResponse("/late", late);
  const auto start = std::chrono::steady_clock::now();
  Exchange exchange = Talk(server.Port(), "GET /late HTTP/1.1\r\n\r\n");
  // Only a lower bound on the time, so a slow machine cannot fail it. Talk's default limit of five
  // seconds is what stops a head that never comes.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(exchange.received.compare(0, 15, "HTTP/1.1 200 OK"), 0);
}

TEST_F(TestServerTest, AHandlerAnswersFromTheRequestAheadOfTheScript) {
  TestResponse scripted;
  scripted.body = "scripted";
  server.SetResponse("/echo", scripted);
  server.SetResponse("/plain", scripted);
  // An empty optional hands the request on to the response set for its path. Both paths have one,
  // so /echo shows that the handler goes first and /plain that the fallback works.
  server.SetRequestHandler([this](const RecordedRequest& request) -> std::optional<TestResponse> {
    if (request.target != "/echo")
      return std::nullopt;
    // The request is in the log before its answer is computed.
    EXPECT_FALSE(server.Requests().empty());
    TestResponse answer;
    answer.status = 201;
    answer.reason = "Made";
    answer.body = request.method + " " + request.body;
    return answer;
  });
  const std::string echoed =
      Talk(server.Port(), "POST /echo HTTP/1.1\r\nContent-Length: 5\r\n\r\nhello").received;
  // rfind with position 0 can match only at the start, so this is a test for a prefix.
  EXPECT_EQ(echoed.rfind("HTTP/1.1 201 Made\r\n", 0), 0u) << echoed;
  EXPECT_EQ(Body(echoed), "POST hello");
  // Many connections in a row: each is answered although finished ones are cleared away.
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(Body(Talk(server.Port(), "GET /plain HTTP/1.1\r\n\r\n").received), "scripted");
  // One request to /echo and twenty to /plain.
  EXPECT_EQ(server.Requests().size(), 21u);
}

TEST(TestServerBodies, ABodyUpToTheLimitIsTakenWholeAndOnePastItIsRefused) {
  TestServerOptions options;
  options.maxRequestBody = 1000;
  // The body limit is given at construction, so this test makes its own server instead of using
  // the fixture's.
  TestServer server(options);
  ASSERT_TRUE(server.Start());
  std::vector<std::uint64_t> handled;
  server.SetRequestHandler([&](const RecordedRequest& request) -> std::optional<TestResponse> {
    handled.push_back(request.body.size());
    return TestResponse{};
  });
  const auto post = [&](std::size_t size) {
    return Talk(server.Port(), "POST /form HTTP/1.1\r\nContent-Length: " + std::to_string(size) +
                                   "\r\n\r\n" + std::string(size, 'f'))
        .received;
  };
  EXPECT_EQ(post(1000).rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  EXPECT_EQ(post(1001).rfind("HTTP/1.1 413 Payload Too Large\r\n", 0), 0u);
  // The refused post of 1001 bytes reached neither the handler nor the request count; both know
  // only the one of 1000.
  EXPECT_EQ(handled, (std::vector<std::uint64_t>{1000}));
  EXPECT_EQ(server.RequestCount(), 1u);
}

TEST(TestServerFiles, ServesOnlyContainedPaths) {
  testsupport::TempFolder folder("orvyn-testserver");
  const std::string root = folder.Root();
  folder.Write("a.bin", "0123456789");

  TestServer server;
  server.SetFileRoot(root);
  ASSERT_TRUE(server.Start());
  // The file answers a range although no response with honourRanges was set. Bytes 3 to 4 of the
  // ten digits are "34".
  EXPECT_EQ(Body(Talk(server.Port(), "GET /a.bin HTTP/1.1\r\nRange: bytes=3-4\r\n\r\n").received),
            "34");
  // The first three would lead to a.bin if dots or doubled slashes were tidied away. They get the
  // same 404 as a file that does not exist.
  for (const char* target : {"/../a.bin", "/./a.bin", "//a.bin", "/missing"}) {
    Exchange exchange = Talk(server.Port(), std::string("GET ") + target + " HTTP/1.1\r\n\r\n");
    EXPECT_EQ(exchange.received.compare(0, 12, "HTTP/1.1 404"), 0) << target;
  }
  server.Stop();
}

TEST(TestServerFiles, ServesNothingThroughALink) {
  testsupport::TempFolder folder("orvyn-testserver");
  const std::filesystem::path base = folder.Root();
  folder.Write("root/real/a.bin", "inside");
  folder.Write("outside/secret.bin", "secret");
  // The links sit in three places: a folder link directly below the root, a folder link further
  // down, and a file link as the last part of the path. A check of only the first or the last part
  // would miss one of them.
  std::filesystem::create_directory_symlink(base / "outside", base / "root/linked");
  std::filesystem::create_directory_symlink(base / "outside", base / "root/real/deeper");
  std::filesystem::create_symlink(base / "outside/secret.bin", base / "root/real/link.bin");

  TestServer server;
  server.SetFileRoot((base / "root").string());
  ASSERT_TRUE(server.Start());
  EXPECT_EQ(Body(Talk(server.Port(), "GET /real/a.bin HTTP/1.1\r\n\r\n").received), "inside");
  for (const char* target : {"/linked/secret.bin", "/real/deeper/secret.bin", "/real/link.bin"}) {
    Exchange exchange = Talk(server.Port(), std::string("GET ") + target + " HTTP/1.1\r\n\r\n");
    EXPECT_EQ(exchange.received.compare(0, 12, "HTTP/1.1 404"), 0) << target;
    // The word is also part of these targets, so the 404 may repeat neither the file's content nor
    // the path asked for.
    EXPECT_EQ(exchange.received.find("secret"), std::string::npos) << target;
  }
  // A scripted answer that names its file below a root is held to the same rule.
  TestResponse scripted;
  scripted.bodyRoot = (base / "root").string();
  scripted.bodyFile = "linked/secret.bin";
  server.SetResponse("/scripted", scripted);
  EXPECT_EQ(
      Talk(server.Port(), "GET /scripted HTTP/1.1\r\n\r\n").received.compare(0, 12, "HTTP/1.1 404"),
      0);
  server.Stop();
}

TEST_F(TestServerTest, TheLogKeepsTheLatestRequestsAndTheStartOfEachBody) {
  std::string seenByHandler;
  server.SetRequestHandler([&](const RecordedRequest& request) -> std::optional<TestResponse> {
    if (request.target == "/big")
      seenByHandler = request.body;
    return TestResponse{};
  });
  // Four times what the log keeps of a body, so a handler that was given the logged copy would see
  // a shorter text.
  const std::string big(TestServer::LOGGED_BODY_BYTES * 4, 'b');
  Talk(server.Port(),
       "POST /big HTTP/1.1\r\nContent-Length: " + std::to_string(big.size()) + "\r\n\r\n" + big);
  // With /big before them, these requests exceed the log by 11. The oldest 11 drop out, /big and
  // /n0 to /n9, which leaves /n10 in front.
  const std::size_t more = TestServer::LOGGED_REQUESTS + 10;
  for (std::size_t i = 0; i < more; ++i)
    Talk(server.Port(), "GET /n" + std::to_string(i) + " HTTP/1.1\r\n\r\n");
  ASSERT_TRUE(server.WaitForRequests(more + 1, std::chrono::seconds(5)));
  EXPECT_EQ(seenByHandler, big);
  std::uint64_t total = 0;
  // The total counts the requests that have dropped out as well, so it differs from the size of
  // the returned list.
  const auto requests = server.Requests(&total);
  EXPECT_EQ(total, more + 1);
  EXPECT_EQ(server.RequestCount(), more + 1);
  ASSERT_EQ(requests.size(), TestServer::LOGGED_REQUESTS);
  EXPECT_EQ(requests.front().target, "/n10");
  EXPECT_EQ(requests.back().target, "/n" + std::to_string(more - 1));

  // A large body is logged by its start and its size.
  server.SetRequestHandler(nullptr);
  Talk(server.Port(),
       "POST /big HTTP/1.1\r\nContent-Length: " + std::to_string(big.size()) + "\r\n\r\n" + big);
  ASSERT_TRUE(server.WaitForRequests(more + 2, std::chrono::seconds(5)));
  const RecordedRequest logged = server.Requests().back();
  EXPECT_EQ(logged.target, "/big");
  EXPECT_EQ(logged.bodySize, big.size());
  EXPECT_EQ(logged.body, big.substr(0, TestServer::LOGGED_BODY_BYTES));
}

TEST_F(TestServerTest, APrivatePathIsLoggedWithoutItsBody) {
  std::string seenByHandler;
  server.SetRequestHandler([&](const RecordedRequest& request) -> std::optional<TestResponse> {
    seenByHandler = request.body;
    return TestResponse{};
  });
  // Given without a query, yet it also covers /signin?x=1. /other is the counterpart whose body
  // stays in the log.
  server.KeepBodyOutOfLog("/signin");
  const std::string secret = "user=a&password=hunter2";
  for (const char* target : {"/signin?x=1", "/other"}) {
    Talk(server.Port(), std::string("POST ") + target + " HTTP/1.1\r\nContent-Length: " +
                            std::to_string(secret.size()) + "\r\n\r\n" + secret);
  }
  ASSERT_TRUE(server.WaitForRequests(2, std::chrono::seconds(5)));
  EXPECT_EQ(seenByHandler, secret);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body, "");
  // The size is still logged, so an empty body with a size above 0 tells a withheld body from one
  // that was never sent.
  EXPECT_EQ(requests[0].bodySize, secret.size());
  EXPECT_EQ(requests[1].body, secret);
}

}  // namespace
}  // namespace orvyn::tools
