// Requests over the platform's HTTP backend against the loopback test server.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "net/http/http_errors.h"
#include "net/http/http_session.h"
#include "net/http/http_standard_header.h"
#include "platform/http/default_http_backend.h"
#include "testsupport/refusing_port.h"
#include "testsupport/scoped_env.h"
#include "testsupport/wait_until.h"
#include "testsupport/wine.h"
#include "tools/testserver/test_server.h"

namespace orvyn::net {
namespace {

namespace Errors = foundation::ErrorCodeStack;
using Codes = foundation::ErrorCodeList;
using tools::TestResponse;
using tools::TestServer;
using namespace std::chrono_literals;

// The limit for one wait. The loops end as soon as their condition holds, so only a hanging
// request uses it up.
constexpr auto kDeadline = 20s;

Codes StackCodes() {
  Codes codes;
  Errors::CopyToList(codes);
  return codes;
}

// Filled from two sides: the handlers installed by Watch write status, body, reads, completeTotal
// and errors while the request is pumped, and Run adds finished, success and codes afterwards.
struct Outcome {
  bool finished = false;
  bool success = false;
  Codes codes;
  std::vector<int> errors;
  std::string body;
  std::vector<std::size_t> reads;
  std::uint64_t completeTotal = 0;
  int status = 0;
};

// Gives each test its own loopback server and an open session that accepts the test authority.
// Tests that need another low-speed limit, a proxy or another authority file make a second session
// and leave this one alone.
class LiveFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts from an empty error stack, so codes left by an earlier test cannot be taken for this
    // one's.
    Errors::Clear();
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(session.Open({"orvyn-test-agent", "", tools::TestCaCertificate()}));
  }

  // Records what a request delivers into `outcome`.
  void Watch(HttpRequest* request, Outcome& outcome) {
    // The handlers hold `outcome` by reference, so it has to outlive every pass that may still
    // call them.
    request->SetOnHeaders(
        [&outcome](HttpRequest&, const HttpStatusLine& line, const HttpHeaderMap&) {
          outcome.status = line.GetStatusCode();
          return true;
        });
    request->SetOnData([&outcome](HttpRequest&, const std::uint8_t* data, std::size_t count) {
      outcome.reads.push_back(count);
      outcome.body.append(reinterpret_cast<const char*>(data), count);
      return true;
    });
    request->SetOnComplete([&outcome](HttpRequest&, std::uint64_t total) {
      outcome.completeTotal = total;
      return true;
    });
    request->SetOnError([&outcome](HttpRequest&, int code) { outcome.errors.push_back(code); });
  }

  // Pumps on this thread until the request has come to rest (bounded).
  bool PumpUntil(const std::function<bool()>& done) {
    // The condition is tested before the first pass, so one that already holds costs nothing.
    // False means the deadline passed first.
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      // The thread sleeps only after a pass that handled nothing: queued events are drained
      // without a pause, and an idle wait leaves the processor to the server's threads.
      if (!session.Pump())
        std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  Outcome Run(const std::string& url) { return Run(session, url); }

  // Issues one asynchronous GET on the given session and pumps it to rest on the calling thread.
  // It returns a value, so its checks are EXPECT: a fatal ASSERT compiles only in a function
  // returning void. Callers therefore assert `finished` themselves where the rest depends on it.
  Outcome Run(HttpSession& on, const std::string& url) {
    Outcome outcome;
    HttpRequest* request = on.CreateRequest();
    Watch(request, outcome);
    EXPECT_TRUE(request->Open(url.c_str(), "GET")) << url;
    EXPECT_TRUE(request->Send(nullptr, nullptr, 0, 0, true)) << url;
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    while (request->IsInProgress() && std::chrono::steady_clock::now() < deadline) {
      if (!on.Pump())
        std::this_thread::sleep_for(1ms);
    }
    outcome.finished = !request->IsInProgress();
    // The order matters: the codes are copied straight after GetResult, before another call on the
    // session can touch the error stack, and the release comes last because it nulls the pointer.
    EXPECT_TRUE(request->GetResult(outcome.success));
    outcome.codes = StackCodes();
    on.ReleaseRequest(request);
    return outcome;
  }

  // The declaration order matters: the session is built from the backend, so it has to come after
  // it. Destruction runs backwards, so the session is gone before the server it talks to.
  TestServer server;
  std::shared_ptr<platform::HttpBackend> backend = platform::CreateDefaultHttpBackend({5000, 1});
  HttpSession session{backend};
};

TEST_F(LiveFixture, LargeBodyArrivesInBoundedReads) {
  TestResponse large;
  // 3 << 20 is 3 * 1048576 = 3145728 bytes, the total that the completion handler has to report.
  large.patternSize = 3u << 20;
  server.SetResponse("/large", large);
  Outcome outcome = Run(server.BaseUrl() + "/large");
  ASSERT_TRUE(outcome.finished);
  EXPECT_TRUE(outcome.success);
  EXPECT_EQ(outcome.status, 200);
  EXPECT_EQ(outcome.completeTotal, 3145728u);
  EXPECT_TRUE(outcome.errors.empty());
  // How the body is divided into reads depends on timing, so only the upper bound of each read is
  // checked.
  for (auto count : outcome.reads)
    EXPECT_LE(count, HttpRequest::RECEIVE_BUFFER_SIZE);
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing two texts of 3 MB each.
  EXPECT_TRUE(outcome.body == TestServer::PatternBody(3u << 20));
}

TEST_F(LiveFixture, PostPullsItsBodyAndSendsOnlyItsOwnHeaders) {
  server.SetResponse("/version", TestResponse{});
  Outcome outcome;
  HttpRequest* request = session.CreateRequest();
  Watch(request, outcome);
  std::vector<std::uint64_t> remainders;
  request->SetProvideBody([&](HttpRequest&, std::uint8_t* buffer, std::size_t size,
                              std::uint64_t remaining, std::size_t& produced) {
    // The provider is asked until nothing remains. The expected values 3000, 1976 and 952 show a
    // buffer of 1024 bytes: 3000 - 1024 = 1976, 1976 - 1024 = 952, and the last call fills just
    // 952.
    remainders.push_back(remaining);
    produced = static_cast<std::size_t>(std::min<std::uint64_t>(size, remaining));
    // 3000 - remaining is the number of bytes already handed over, so each call continues the
    // pattern where the previous one stopped: the second begins at byte 1024.
    for (std::size_t i = 0; i < produced; ++i)
      buffer[i] = static_cast<std::uint8_t>(TestServer::PatternByte(3000 - remaining + i));
    return true;
  });
  ASSERT_TRUE(request->Open((server.BaseUrl() + "/version?x=1").c_str(), "POST"));
  ASSERT_TRUE(request->Send("X-Hash-Check: enabled\r\n", nullptr, 0, 3000, true));
  ASSERT_TRUE(PumpUntil([&] { return !request->IsInProgress(); }));
  ASSERT_TRUE(request->GetResult(outcome.success));
  EXPECT_TRUE(outcome.success);
  EXPECT_EQ(remainders, (std::vector<std::uint64_t>{3000, 1976, 952}));
  session.ReleaseRequest(request);

  // The request resting on this side does not prove that the server has logged it yet, hence the
  // wait before the log is read.
  ASSERT_TRUE(server.WaitForRequests(1, 5s));
  const auto logged = server.Requests().at(0);
  EXPECT_EQ(logged.method, "POST");
  EXPECT_EQ(logged.target, "/version?x=1");
  EXPECT_EQ(logged.version, "HTTP/1.1");
  EXPECT_TRUE(logged.body == TestServer::PatternBody(3000));
  // The request's own headers and what HTTP/1.1 needs go out once each; never a stack's own
  // defaults (Accept, Expect, a form Content-Type) that the servers would have to read. Whether
  // the connection is named keep-alive is the platform's.
  const std::set<std::string> allowed = {"Host", "User-Agent", "X-Hash-Check", "Content-Length",
                                         "Connection"};
  // A multiset keeps repeats, so a header sent twice gives a count of 2 below; a plain set would
  // hide it.
  std::multiset<std::string> names;
  for (const auto& [name, value] : logged.headers) {
    names.insert(name);
    EXPECT_EQ(allowed.count(name), 1u) << name;
  }
  // Connection is absent from this list because it is allowed but not required.
  for (const char* name : {"Host", "User-Agent", "X-Hash-Check", "Content-Length"})
    EXPECT_EQ(names.count(name), 1u) << name;
  // The raw head is searched here so that spelling, spacing and line end are checked as they went
  // over the wire.
  EXPECT_NE(logged.rawHead.find("User-Agent: orvyn-test-agent\r\n"), std::string::npos);
  EXPECT_NE(logged.rawHead.find("Content-Length: 3000\r\n"), std::string::npos);
}

TEST_F(LiveFixture, ExactHeadBytesReachTheCallbacksUnchanged) {
  TestResponse exact;
  // emplace, not assignment: g++ 12 takes assigning text to an empty optional for a read of it.
  exact.rawHead.emplace(
      "HTTP/1.1 203 Odd Reason\r\nX-Patch-Module: boot\r\ncontent-type: text/plain\r\n"
      "Transfer-Encoding: chunked\r\n\r\n");
  exact.body = "abcdefghij";
  // The raw head above already announces the chunked coding, so the body has to be sent that way.
  // Ten bytes in chunks of three make 3, 3, 3 and 1, and the handlers must see them joined,
  // without the framing.
  exact.chunked = true;
  exact.chunkSize = 3;
  server.SetResponse("/exact", exact);
  // "none" is a marker: it survives only if the look-up of the content type finds nothing and
  // leaves its output untouched.
  std::string module, contentType = "none", reason;
  HttpRequest* request = session.CreateRequest();
  Outcome outcome;
  Watch(request, outcome);
  // Set after Watch, this handler takes the place of the one that records the status, so
  // outcome.status is not checked in this test.
  request->SetOnHeaders(
      [&](HttpRequest&, const HttpStatusLine& line, const HttpHeaderMap& headers) {
        reason = line.GetReason();
        headers.Find("X-Patch-Module", module);
        headers.FindStandard(HTTP_HEADER_CONTENT_TYPE, contentType);
        return true;
      });
  ASSERT_TRUE(request->Open((server.BaseUrl() + "/exact").c_str(), "GET"));
  ASSERT_TRUE(request->Send(nullptr, nullptr, 0, 0, true));
  ASSERT_TRUE(PumpUntil([&] { return !request->IsInProgress(); }));
  EXPECT_EQ(reason, "Odd Reason");
  EXPECT_EQ(module, "boot");
  EXPECT_EQ(contentType, "none");  // sent as content-type: the look-up is exact
  EXPECT_EQ(outcome.body, "abcdefghij");
  session.ReleaseRequest(request);
}

// Which codes a failed request leaves, oldest first: the mapped platform error (or the raw value
// under 19900), with 10009 on top.
TEST_F(LiveFixture, FailedRequestsLeaveTheirCodesOldestFirst) {
  TestResponse stall;
  stall.patternSize = 1 << 20;
  // The server falls silent after 1000 of 1048576 bytes, so it is the fixture's low-speed limit
  // that ends the request, as a time-out.
  stall.stallAfter = 1000;
  server.SetResponse("/stall", stall);
  TestResponse reset;
  reset.patternSize = 1 << 20;
  // The connection breaks after 300000 of 1048576 bytes, well inside the body, so the head has
  // been sent by then.
  reset.resetAfter = 300000;
  server.SetResponse("/reset", reset);
  TestResponse nothing;
  nothing.closeWithoutResponse = true;
  server.SetResponse("/nothing", nothing);

  struct Case {
    const char* name;
    std::string url;
    Codes codes;
  };
  const testsupport::RefusingPort refusing;
  // A time-out has a code of its own and leaves two entries. The other cases leave three: the
  // platform's error, ERR_WIN32_ERROR and the request error on top.
  const Case cases[] = {
      {"stall", server.BaseUrl() + "/stall", {ERR_HTTP_TIMEOUT, ERR_HTTP_REQUEST_ERROR}},
      {"reset",
       server.BaseUrl() + "/reset",
       {platform::HTTP_ERROR_CONNECTION_ERROR, foundation::ERR_WIN32_ERROR,
        ERR_HTTP_REQUEST_ERROR}},
      {"nothing",
       server.BaseUrl() + "/nothing",
       {platform::HTTP_ERROR_INVALID_SERVER_RESPONSE, foundation::ERR_WIN32_ERROR,
        ERR_HTTP_REQUEST_ERROR}},
      {"refused",
       "http://127.0.0.1:" + std::to_string(refusing.Port()) + "/",
       {platform::HTTP_ERROR_CANNOT_CONNECT, foundation::ERR_WIN32_ERROR, ERR_HTTP_REQUEST_ERROR}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome = Run(c.url);
    ASSERT_TRUE(outcome.finished);
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.codes, c.codes);
    // The error handler runs exactly once and gets only the topmost code; the cause below it has
    // to be read from the stack.
    EXPECT_EQ(outcome.errors, std::vector<int>{ERR_HTTP_REQUEST_ERROR});
  }
}

TEST_F(LiveFixture, CancelDuringReceiveEndsWith10001OnTheNextPump) {
  TestResponse stall;
  stall.patternSize = 1 << 20;
  stall.stallAfter = 1000;
  server.SetResponse("/stall", stall);
  // A long low-speed limit: the cancellation, not a time-out, must end this run.
  HttpSession patient(platform::CreateDefaultHttpBackend({5000, 60}));
  // The server used here speaks plain HTTP, so this session needs no test authority.
  ASSERT_TRUE(patient.Open({"agent", "", ""}));
  HttpRequest* request = patient.CreateRequest();
  Outcome outcome;
  Watch(request, outcome);
  ASSERT_TRUE(request->Open((server.BaseUrl() + "/stall").c_str(), "GET"));
  ASSERT_TRUE(request->Send(nullptr, nullptr, 0, 0, true));
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  // Pumps until the 1000 bytes sent before the stall are in. From then on the request waits in its
  // receiving state, and the cancellation meets it there and not earlier.
  while (outcome.body.size() < 1000 && std::chrono::steady_clock::now() < deadline) {
    if (!patient.Pump())
      std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(request->GetState(), HTTP_REQUEST_RECEIVING);
  // Cancel is called on another thread, and the join makes sure the call has returned before the
  // next pass begins.
  std::thread([&] { request->Cancel(); }).join();
  // One pass has to be enough: it reports that it handled something, calls the error handler and
  // leaves the request done.
  EXPECT_TRUE(patient.Pump());
  EXPECT_EQ(request->GetState(), HTTP_REQUEST_DONE);
  EXPECT_EQ(outcome.errors, std::vector<int>{ERR_HTTP_CANCELLED});
  bool success = true;
  EXPECT_TRUE(request->GetResult(success));
  EXPECT_FALSE(success);
  // A cancellation leaves its own code alone on the stack, without the ERR_HTTP_REQUEST_ERROR that
  // tops other failures.
  EXPECT_EQ(StackCodes(), Codes{ERR_HTTP_CANCELLED});
  patient.ReleaseRequest(request);
  patient.Close();
}

TEST_F(LiveFixture, CloseDuringADownloadReportsTheCancelOnTheClosingThread) {
  TestResponse stall;
  stall.patternSize = 1 << 20;
  stall.stallAfter = 1000;
  server.SetResponse("/stall", stall);
  HttpSession closing(platform::CreateDefaultHttpBackend({5000, 60}));
  ASSERT_TRUE(closing.Open({"agent", "", ""}));
  HttpRequest* request = closing.CreateRequest();
  // Atomic because the handlers run on whichever thread pumps, while this thread polls the byte
  // count.
  std::atomic<int> code{0};
  std::atomic<std::size_t> bytes{0};
  std::thread::id errorThread;
  request->SetOnData([&](HttpRequest&, const std::uint8_t*, std::size_t count) {
    bytes += count;
    return true;
  });
  request->SetOnError([&](HttpRequest&, int error) {
    code = error;
    errorThread = std::this_thread::get_id();
  });
  ASSERT_TRUE(request->Open((server.BaseUrl() + "/stall").c_str(), "GET"));
  ASSERT_TRUE(request->Send(nullptr, nullptr, 0, 0, true));
  std::atomic<bool> stop{false};
  std::thread pumper([&] {
    while (!stop) {
      closing.Pump();
      // The pump pause is 0 while a request is active and 100 by default otherwise, so the added 1
      // makes this a sleep of 1 ms or 101 ms and never a busy loop.
      std::this_thread::sleep_for(std::chrono::milliseconds(closing.GetPumpPause() + 1));
    }
  });
  ASSERT_TRUE(testsupport::WaitUntil([&] { return bytes >= 1000; }, kDeadline));
  // Exactly the bytes before the stall: the request is now waiting for data, with nothing further
  // on its way.
  ASSERT_EQ(bytes.load(), 1000u);
  // Close cancels the request and pumps on the calling thread until it rests, which is why the
  // error arrives here although the other thread is still looping. It also releases the request,
  // so the test does not.
  closing.Close();
  stop = true;
  // errorThread is a plain variable; the join puts any write by the pumping thread before the read
  // below.
  pumper.join();
  EXPECT_EQ(code.load(), ERR_HTTP_CANCELLED);
  EXPECT_EQ(errorThread, std::this_thread::get_id());
}

TEST_F(LiveFixture, ARequestIssuedByOneThreadIsPumpedByAnother) {
  TestResponse small;
  small.body = "payload";
  server.SetResponse("/small", small);
  std::atomic<bool> stop{false};
  std::thread::id pumpThread;
  // Only this thread pumps, so the data handler must run on it although the main thread creates,
  // opens and sends the request.
  std::thread pumper([&] {
    pumpThread = std::this_thread::get_id();
    while (!stop) {
      session.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(session.GetPumpPause() + 1));
    }
  });
  HttpRequest* request = session.CreateRequest();
  std::thread::id dataThread;
  std::string body;
  request->SetOnData([&](HttpRequest&, const std::uint8_t* data, std::size_t count) {
    dataThread = std::this_thread::get_id();
    body.append(reinterpret_cast<const char*>(data), count);
    return true;
  });
  ASSERT_TRUE(request->Open((server.BaseUrl() + "/small").c_str(), "GET"));
  ASSERT_TRUE(request->Send(nullptr, nullptr, 0, 0, true));
  EXPECT_TRUE(request->IsInProgress());  // from the moment Send returns
  testsupport::WaitUntil([&] { return !request->IsInProgress(); }, kDeadline);
  bool success = false;
  EXPECT_TRUE(request->GetResult(success));
  EXPECT_TRUE(success);
  session.ReleaseRequest(request);
  stop = true;
  // pumpThread, dataThread and body are not atomic. They are read only after the join, which
  // orders the pumping thread's writes before these reads.
  pumper.join();
  EXPECT_EQ(body, "payload");
  EXPECT_EQ(dataThread, pumpThread);
}

TEST_F(LiveFixture, SynchronousSendReturnsWhenDone) {
  TestResponse small;
  small.status = 404;
  small.reason = "Not Found";
  small.body = "missing";
  server.SetResponse("/gone", small);
  HttpRequest* request = session.CreateRequest();
  Outcome outcome;
  Watch(request, outcome);
  ASSERT_TRUE(request->Open((server.BaseUrl() + "/gone").c_str(), "GET"));
  // The last argument false makes the send synchronous: the test never pumps, yet the handlers
  // have run and the request is done when the call returns.
  EXPECT_TRUE(request->Send(nullptr, nullptr, 0, 0, false));
  EXPECT_EQ(request->GetState(), HTTP_REQUEST_DONE);
  EXPECT_EQ(outcome.status, 404);  // a status is the caller's business, not a failure
  EXPECT_EQ(outcome.body, "missing");
  session.ReleaseRequest(request);
}

TEST_F(LiveFixture, ANamedProxyCarriesDottedHostsAndLocalNamesGoAround) {
  // An ordinary test server plays the proxy. Its default response answers any target, so the host
  // named in the URL need not exist.
  TestServer proxy;
  ASSERT_TRUE(proxy.Start());
  TestResponse proxied;
  proxied.body = "through the proxy";
  // Whether the platform writes the default port into the absolute target is its own affair.
  proxy.SetDefaultResponse(proxied);
  TestResponse direct;
  direct.body = "direct";
  server.SetResponse("/list", direct);

  HttpSession viaProxy(platform::CreateDefaultHttpBackend({5000, 5}));
  ASSERT_TRUE(viaProxy.Open({"agent", "127.0.0.1:" + std::to_string(proxy.Port()), ""}));
  // The two bodies differ, so each one tells which server answered. This host has dots and goes to
  // the proxy.
  Outcome far = Run(viaProxy, "http://updates.example.test/list");
  EXPECT_TRUE(far.success);
  EXPECT_EQ(far.body, "through the proxy");
  ASSERT_EQ(proxy.Requests().size(), 1u);
  // Searching backwards from position 0 is a test for the beginning of the text: a plain HTTP
  // proxy gets the whole URL as its target, and whatever follows the host is left open.
  EXPECT_EQ(proxy.Requests()[0].target.rfind("http://updates.example.test", 0), 0u);
  // "localhost" has no dot, so the request goes straight to the fixture's server.
  Outcome local = Run(viaProxy, "http://localhost:" + std::to_string(server.Port()) + "/list");
  EXPECT_TRUE(local.success);
  EXPECT_EQ(local.body, "direct");
  viaProxy.Close();
}

TEST_F(LiveFixture, ProxiesFromTheEnvironmentAreIgnored) {
  // Nothing accepts connections on this port. Had one of the variables been followed, the request
  // would have failed to connect instead of returning the direct body.
  const testsupport::RefusingPort refusing;
  const std::string dead = "http://127.0.0.1:" + std::to_string(refusing.Port());
  std::vector<std::unique_ptr<testsupport::ScopedEnv>> proxies;
  for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
    proxies.push_back(std::make_unique<testsupport::ScopedEnv>(name, dead));
  TestResponse direct;
  direct.body = "direct";
  server.SetResponse("/list", direct);
  Outcome outcome = Run(server.BaseUrl() + "/list");
  proxies.clear();
  EXPECT_TRUE(outcome.success);
  EXPECT_EQ(outcome.body, "direct");
}

TEST_F(LiveFixture, InterimHeadsNeverReachTheRequest) {
  if (testsupport::RunningUnderWine())
    GTEST_SKIP() << "WinHTTP under Wine fails a request whose answer starts with an interim head";
  TestResponse interim;
  // Both heads go out as one raw block. Only the interim one carries X-Interim, so a marker that
  // changes would show that its headers had reached the handler.
  interim.rawHead.emplace(
      "HTTP/1.1 100 Continue\r\nX-Interim: yes\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: "
      "2\r\n\r\n");
  interim.body = "ok";
  server.SetResponse("/interim", interim);
  std::string marker = "absent";
  HttpRequest* request = session.CreateRequest();
  Outcome outcome;
  Watch(request, outcome);
  request->SetOnHeaders(
      [&](HttpRequest&, const HttpStatusLine& line, const HttpHeaderMap& headers) {
        outcome.status = line.GetStatusCode();
        headers.Find("X-Interim", marker);
        return true;
      });
  ASSERT_TRUE(request->Open((server.BaseUrl() + "/interim").c_str(), "GET"));
  ASSERT_TRUE(request->Send(nullptr, nullptr, 0, 0, true));
  ASSERT_TRUE(PumpUntil([&] { return !request->IsInProgress(); }));
  EXPECT_EQ(outcome.status, 200);
  EXPECT_EQ(marker, "absent");
  EXPECT_EQ(outcome.body, "ok");
  session.ReleaseRequest(request);
}

TEST_F(LiveFixture, ARedirectIsFollowedAndItsOwnHeadAndBodyAreNotSeen) {
  TestResponse moved;
  moved.status = 302;
  moved.reason = "Found";
  // The target is a path without scheme or host, so it has to be resolved against the URL of the
  // first request, and the same server logs both requests.
  moved.headers.emplace_back("Location", "/elsewhere");
  moved.body = "the redirect's own body";
  server.SetResponse("/old", moved);
  TestResponse there;
  there.body = "arrived";
  server.SetResponse("/elsewhere", there);
  Outcome outcome = Run(server.BaseUrl() + "/old");
  ASSERT_TRUE(outcome.finished);
  EXPECT_TRUE(outcome.success) << ::testing::PrintToString(outcome.codes);
  EXPECT_EQ(outcome.status, 200);
  // The comparison is with the whole body, so a single byte of the redirect's own text would fail
  // it. The status 200 likewise comes from the second head.
  EXPECT_EQ(outcome.body, "arrived");
  EXPECT_EQ(server.Requests().size(), 2u);
}

// Adds nothing to the base fixture but a suite name of its own: the inherited session already
// opens with the test authority, and each test starts the TLS servers it needs.
class TlsFixture : public LiveFixture {};

TEST_F(TlsFixture, TheTestAuthorityIsTrustedAndNothingElse) {
  tools::TestServer trusted({true, "", ""});
  // It serves the same response as the other server and differs only in its certificate and key,
  // so the outcome depends on the certificate alone.
  tools::TestServer untrusted(
      {true, tools::UntrustedServerCertificate(), tools::UntrustedServerKey()});
  ASSERT_TRUE(trusted.Start());
  ASSERT_TRUE(untrusted.Start());
  TestResponse hello;
  hello.body = "secure";
  trusted.SetResponse("/hello", hello);
  untrusted.SetResponse("/hello", hello);

  Outcome good = Run(trusted.BaseUrl() + "/hello");
  ASSERT_TRUE(good.finished);
  EXPECT_TRUE(good.success) << ::testing::PrintToString(good.codes);
  EXPECT_EQ(good.body, "secure");

  Outcome bad = Run(untrusted.BaseUrl() + "/hello");
  ASSERT_TRUE(bad.finished);
  EXPECT_FALSE(bad.success);
  EXPECT_EQ(bad.codes, (Codes{platform::HTTP_ERROR_SECURE_FAILURE, foundation::ERR_WIN32_ERROR,
                              ERR_HTTP_REQUEST_ERROR}));
  // Holds on each platform: even where the request has gone out before the check, none of the
  // answer may reach the data handler.
  EXPECT_TRUE(bad.body.empty());
  // Refused in the handshake, nothing of the request reaches the server. On Windows the test
  // authority's chain is checked once the connection stands, and WinHTTP under Wine sends the
  // request before that check can stop it: there the answer is refused, not the request.
  if (!testsupport::RunningUnderWine()) {
    EXPECT_EQ(untrusted.RequestCount(), 0u);
  }
}

// A patch server may send its files on from another https host; a redirect from https to http,
// or to a server the authority does not sign, is not followed.
TEST_F(TlsFixture, ARedirectIsFollowedExceptFromHttpsToHttpOrToAnUntrustedServer) {
  tools::TestServer patches({true, "", ""});
  tools::TestServer mirror({true, "", ""});
  tools::TestServer plain;
  tools::TestServer untrusted(
      {true, tools::UntrustedServerCertificate(), tools::UntrustedServerKey()});
  // All servers run before the redirects are built, because movedTo puts their base URLs into the
  // Location header.
  for (tools::TestServer* started : {&patches, &mirror, &plain, &untrusted})
    ASSERT_TRUE(started->Start());
  TestResponse file;
  file.body = "patch bytes";
  for (tools::TestServer* target : {&mirror, &plain, &untrusted})
    target->SetResponse("/file", file);
  // Builds a 302 with an absolute URL, so the scheme and host of the next request are the target's
  // and not those of the server that redirects.
  const auto movedTo = [](const tools::TestServer& target) {
    TestResponse moved;
    moved.status = 302;
    moved.reason = "Found";
    moved.headers.emplace_back("Location", target.BaseUrl() + "/file");
    return moved;
  };
  patches.SetResponse("/to-mirror", movedTo(mirror));
  patches.SetResponse("/to-plain", movedTo(plain));
  patches.SetResponse("/to-untrusted", movedTo(untrusted));

  Outcome followed = Run(patches.BaseUrl() + "/to-mirror");
  ASSERT_TRUE(followed.finished);
  EXPECT_TRUE(followed.success) << ::testing::PrintToString(followed.codes);
  EXPECT_EQ(followed.status, 200);
  EXPECT_EQ(followed.body, "patch bytes");
  // The count proves that the file came from the second server and was fetched once.
  EXPECT_EQ(mirror.RequestCount(), 1u);

  Outcome refused = Run(patches.BaseUrl() + "/to-plain");
  ASSERT_TRUE(refused.finished);
  EXPECT_FALSE(refused.success);
  EXPECT_EQ(refused.codes, (Codes{platform::HTTP_ERROR_REDIRECT_FAILED, foundation::ERR_WIN32_ERROR,
                                  ERR_HTTP_REQUEST_ERROR}));
  // The redirect is refused before anything goes to the plain server; failing only after the
  // request had been sent would not satisfy this.
  EXPECT_EQ(plain.RequestCount(), 0u);

  Outcome unsigned_ = Run(patches.BaseUrl() + "/to-untrusted");
  ASSERT_TRUE(unsigned_.finished);
  EXPECT_FALSE(unsigned_.success);
  EXPECT_EQ(unsigned_.codes, (Codes{platform::HTTP_ERROR_SECURE_FAILURE,
                                    foundation::ERR_WIN32_ERROR, ERR_HTTP_REQUEST_ERROR}));
  // Rules out only the target's file; the check leaves open whether some other body was delivered.
  EXPECT_NE(unsigned_.body, "patch bytes");
}

// An authority file that cannot be read trusts nothing, not even what the system would: no secure
// request goes out.
TEST_F(TlsFixture, AnUnreadableAuthorityFileFailsEverySecureRequest) {
  tools::TestServer trusted({true, "", ""});
  ASSERT_TRUE(trusted.Start());
  trusted.SetResponse("/hello", TestResponse{});
  HttpSession unreadable(platform::CreateDefaultHttpBackend({5000, 5}));
  // Opening succeeds although the path names no readable file: the failure shows only when a
  // secure request is made, so an open session does not prove that its authority file was usable.
  ASSERT_TRUE(unreadable.Open({"agent", "", tools::TestCaCertificate() + ".missing"}));
  Outcome outcome = Run(unreadable, trusted.BaseUrl() + "/hello");
  ASSERT_TRUE(outcome.finished);
  EXPECT_FALSE(outcome.success);
  EXPECT_EQ(outcome.codes, (Codes{platform::HTTP_ERROR_SECURE_FAILURE, foundation::ERR_WIN32_ERROR,
                                  ERR_HTTP_REQUEST_ERROR}));
  // The server's certificate is signed by the test authority, so the failure comes from the
  // authority file alone, and no request may have reached the server.
  EXPECT_EQ(trusted.RequestCount(), 0u);
  unreadable.Close();
}

}  // namespace
}  // namespace orvyn::net
