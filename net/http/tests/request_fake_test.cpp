/*
 * Drives one HttpRequest through its whole life on a scripted backend, with the test playing the
 * platform by hand. A test opens and sends, feeds notifications such as SendComplete or
 * HeadersAvailable to the fake under the request's handle, and calls session.Pump() so that the
 * request acts on them and runs its callbacks. The fixture records state changes, error codes and
 * body bytes, which the tests compare with exact lists, along with the error stack and the fake's
 * call log. Synchronous sends block, so there a second thread plays the platform and paces itself
 * by the fake's call counts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "net/http/http_errors.h"
#include "net/http/http_session.h"
#include "platform/http/fake_http_backend.h"
#include "testsupport/wait_until.h"

namespace orvyn::net {
namespace {

namespace Errors = foundation::ErrorCodeStack;
using platform::FakeHttpBackend;
using Codes = foundation::ErrorCodeList;
using States = std::vector<std::pair<int, int>>;

// The list runs from the oldest code to the newest: 555 followed by a refused Open reads {555,
// ERR_HTTP_BAD_ARGUMENT}. So back() is the code pushed last, the one OnError is given.
Codes StackCodes() {
  Codes codes;
  Errors::CopyToList(codes);
  return codes;
}

// The length suits the "hello" body, but it does not decide when a run ends here:
// DataAvailable(handle, 0) does. One test below succeeds with no body byte at all, another takes
// 300 bytes under this same head.
constexpr const char* kHead = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n";

// A session on the scripted backend with one request whose callbacks are recorded.
class RequestFixture : public ::testing::Test {
 public:  // the case tables below play the platform through these
  void SetUp() override {
    // The error stack lives outside the fixture, so codes left by an earlier test would otherwise
    // show up in the exact comparisons.
    Errors::Clear();
    ASSERT_TRUE(session.Open({"agent", "", ""}));
    request = session.CreateRequest();
    ASSERT_NE(request, nullptr);
    // Pairs are stored as (new, old), so {3, 2} means that state 2 was left for state 3.
    request->SetOnStateChange([this](HttpRequest&, HttpRequestState now, HttpRequestState old) {
      states.emplace_back(now, old);
    });
    request->SetOnError([this](HttpRequest&, int code) {
      errors.push_back(code);
      errorThread = std::this_thread::get_id();
    });
    request->SetOnData([this](HttpRequest&, const std::uint8_t* data, std::size_t count) {
      received.append(reinterpret_cast<const char*>(data), count);
      return true;
    });
  }

  void TearDown() override {
    // TearDown runs even when an assertion in SetUp failed, and then no request may have been
    // created.
    if (request != nullptr)
      session.ReleaseRequest(request);
    session.Close();
  }

  // Sends asynchronously with no headers and no initial body, then returns the handle under which
  // the test plays notifications. The run stays in SENDING until one of them is played and pumped.
  // EXPECT is used because gtest's ASSERT macros need a function that returns void.
  platform::HttpHandle OpenAndSend(const char* method = "GET", std::uint64_t total = 0) {
    EXPECT_TRUE(request->Open("http://example.test:8080/path?q=1", method));
    EXPECT_TRUE(request->Send(nullptr, nullptr, 0, total, true));
    return fake->LastRequest();
  }

  // Plays a whole response of `body` after the send has completed.
  void PlayResponse(platform::HttpHandle handle, const std::string& body) {
    // The headers are pumped first so that the request is RECEIVING before data comes.
    // DataAvailable and CompleteRead then follow each other without a Pump, which relies on the
    // read being started while DataAvailable is delivered. The final DataAvailable of 0 marks the
    // end of the body.
    fake->HeadersAvailable(handle, kHead);
    session.Pump();
    fake->DataAvailable(handle, static_cast<std::uint32_t>(body.size()));
    fake->CompleteRead(handle, body);
    session.Pump();
    fake->DataAvailable(handle, 0);
    session.Pump();
  }

  // Must stay declared above the session: members are initialised in declaration order, and the
  // session is built from this pointer.
  std::shared_ptr<FakeHttpBackend> fake = std::make_shared<FakeHttpBackend>();
  HttpSession session{fake};
  // Obtained from the session and given back with ReleaseRequest(), so it is not deleted here.
  HttpRequest* request = nullptr;
  States states;
  std::vector<int> errors;
  std::thread::id errorThread;
  std::string received;
};

// Takes a run from Open to DONE without a failure, and checks what a success leaves behind: the
// full chain of states, an untouched error stack, and the calls that reached the backend.
TEST_F(RequestFixture, SuccessfulRunWalksEveryStateAndNeverCallsOnError) {
  const auto handle = OpenAndSend();
  EXPECT_TRUE(request->IsInProgress());
  fake->SendComplete(handle);
  EXPECT_TRUE(session.Pump());
  EXPECT_EQ(request->GetState(), HTTP_REQUEST_WAITING_RESPONSE);
  EXPECT_EQ(fake->CountCalls("ReceiveResponse"), 1);
  PlayResponse(handle, "hello");

  EXPECT_EQ(request->GetState(), HTTP_REQUEST_DONE);
  // The numbers are 0 idle, 1 while Open works, 2 OPENED, 3 SENDING, 4 WAITING_RESPONSE, 5
  // RECEIVING and 6 DONE. Each pair's old state is the new state of the pair before, so a skipped
  // or repeated step breaks the comparison.
  EXPECT_EQ(states, (States{{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}}));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(received, "hello");
  EXPECT_EQ(request->GetBytesReceived(), 5u);
  EXPECT_EQ(request->GetStatusLine().GetStatusCode(), 200);

  // A marker code: GetResult() of a successful run must neither clear the stack nor add to it. For
  // a failed run it puts the run's own codes there instead.
  Errors::ClearAndPush(777);
  bool success = false;
  EXPECT_TRUE(request->GetResult(success));
  EXPECT_TRUE(success);
  EXPECT_EQ(StackCodes(), (Codes{777}));  // left as it was

  // The request names the path and keeps the scheme out of the flags; no security flags are set.
  auto calls = fake->Calls();
  auto connect =
      std::find_if(calls.begin(), calls.end(), [](auto& c) { return c.name == "Connect"; });
  // Fatal on purpose, since the next lines dereference the iterator.
  ASSERT_NE(connect, calls.end());
  EXPECT_EQ(connect->text, "example.test");
  EXPECT_EQ(connect->number, 8080u);
  EXPECT_EQ(fake->RequestFlags(handle), 0u);
  EXPECT_EQ(fake->CountCalls("SetStatusCallback"), 1);
}

// Blocks hold 1,024 bytes, so a total of 3,000 goes out as 1,024 + 1,024 + 952. The provider sees
// 3000, 1976 and 952 bytes remaining, the first time after SendComplete and then after each
// WriteComplete that leaves something to send.
TEST_F(RequestFixture, PostPullsTheBodyThroughProvideBodyInBlocks) {
  std::vector<std::uint64_t> remainders;
  request->SetProvideBody([&](HttpRequest&, std::uint8_t* buffer, std::size_t size,
                              std::uint64_t remaining, std::size_t& produced) {
    remainders.push_back(remaining);
    // The last block has to be cut to what remains; a provider that produces more ends the run
    // with ERR_HTTP_BODY_OVERRUN.
    produced = static_cast<std::size_t>(std::min<std::uint64_t>(size, remaining));
    std::fill(buffer, buffer + produced, std::uint8_t{'p'});
    return true;
  });
  bool beforeReceive = false;
  // The assignment is also the return value, so the callback records its call and lets the run go
  // on.
  request->SetBeforeReceive([&](HttpRequest&) { return beforeReceive = true; });
  const auto handle = OpenAndSend("POST", 3000);
  fake->SendComplete(handle);
  session.Pump();
  fake->WriteComplete(handle);
  session.Pump();
  // Only the first of three blocks has been written here. BeforeReceive has to wait for the
  // WriteComplete of the last one, when nothing remains.
  EXPECT_FALSE(beforeReceive);
  fake->WriteComplete(handle);
  session.Pump();
  fake->WriteComplete(handle);
  session.Pump();
  EXPECT_EQ(remainders, (std::vector<std::uint64_t>{3000, 1976, 952}));
  EXPECT_TRUE(beforeReceive);
  EXPECT_EQ(fake->CountCalls("WriteData"), 3);
  EXPECT_EQ(request->GetState(), HTTP_REQUEST_WAITING_RESPONSE);
}

// The method decides, not the total: with GET the 100 announced bytes are ignored and SendComplete
// leads straight to ReceiveResponse.
TEST_F(RequestFixture, GetWithALargerTotalNeverAsksForTheBody) {
  int calls = 0;
  request->SetProvideBody(
      [&](HttpRequest&, std::uint8_t*, std::size_t, std::uint64_t, std::size_t&) {
        ++calls;
        return true;
      });
  const auto handle = OpenAndSend("GET", 100);
  fake->SendComplete(handle);
  session.Pump();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(fake->CountCalls("ReceiveResponse"), 1);
}

// Plays each way a run can break on one reused request. OnError must be called once with the
// newest code, while GetResult() leaves the whole list on the stack.
TEST_F(RequestFixture, FailuresEndTheRunWithTheirCodes) {
  struct Case {
    const char* name;
    std::function<void(RequestFixture&, platform::HttpHandle)> play;
    // Oldest first, so the last entry is also the code expected in OnError.
    Codes codes;
  };
  // Builds a play function that delivers the given text as the response head. Only the pointer is
  // captured, which is enough for string literals as they outlive the table.
  auto head = [](const char* text) {
    return [text](RequestFixture& f, platform::HttpHandle h) {
      f.fake->SendComplete(h);
      f.session.Pump();
      f.fake->HeadersAvailable(h, text);
    };
  };
  const Case cases[] = {
      {"empty head", head(""), {ERR_HTTP_EMPTY_RESPONSE}},
      {"version without minor", head("HTTP/1 200 OK\r\n\r\n"), {ERR_HTTP_BAD_STATUS_LINE}},
      {"no empty line", head("HTTP/1.1 200 OK\r\nA: b\r\n"), {ERR_HTTP_BAD_HEADERS}},
      {"connection error",
       [](RequestFixture& f, platform::HttpHandle h) {
         // A platform failure leaves three layers: the platform's code, ERR_WIN32_ERROR to mark
         // its origin, and ERR_HTTP_REQUEST_ERROR on top.
         f.fake->RequestError(h, platform::HTTP_API_SEND_REQUEST,
                              platform::HTTP_ERROR_CONNECTION_ERROR);
       },
       {platform::HTTP_ERROR_CONNECTION_ERROR, foundation::ERR_WIN32_ERROR,
        ERR_HTTP_REQUEST_ERROR}},
      {"time-out",
       [](RequestFixture& f, platform::HttpHandle h) {
         // A time-out is translated: ERR_HTTP_TIMEOUT stands in place of the platform code and its
         // ERR_WIN32_ERROR marker.
         f.fake->RequestError(h, platform::HTTP_API_READ_DATA, platform::HTTP_ERROR_TIMEOUT);
       },
       {ERR_HTTP_TIMEOUT, ERR_HTTP_REQUEST_ERROR}},
      {"headers query fails in the callback",
       [](RequestFixture& f, platform::HttpHandle h) {
         f.fake->SendComplete(h);
         f.session.Pump();
         // The failure has to be armed before HeadersAvailable, because the raw headers are
         // queried while that notification is being delivered.
         f.fake->FailNext("QueryRawHeaders", platform::HTTP_ERROR_INCORRECT_HANDLE_STATE);
         f.fake->HeadersAvailable(h, kHead);
       },
       {platform::HTTP_ERROR_INCORRECT_HANDLE_STATE, foundation::ERR_WIN32_ERROR,
        ERR_HTTP_REQUEST_ERROR}},
      {"read fails in the callback",
       [](RequestFixture& f, platform::HttpHandle h) {
         f.fake->SendComplete(h);
         f.session.Pump();
         f.fake->HeadersAvailable(h, kHead);
         f.fake->FailNext("ReadData", platform::HTTP_ERROR_CONNECTION_ERROR);
         f.fake->DataAvailable(h, 10);
       },
       {platform::HTTP_ERROR_CONNECTION_ERROR, foundation::ERR_WIN32_ERROR,
        ERR_HTTP_REQUEST_ERROR}},
      {"receive refused by the platform",
       [](RequestFixture& f, platform::HttpHandle h) {
         // Unlike the failures inside a notification, this one gets no ERR_HTTP_REQUEST_ERROR on
         // top, so OnError receives ERR_WIN32_ERROR.
         f.fake->FailNext("ReceiveResponse", platform::HTTP_ERROR_INCORRECT_HANDLE_STATE);
         f.fake->SendComplete(h);
       },
       {platform::HTTP_ERROR_INCORRECT_HANDLE_STATE, foundation::ERR_WIN32_ERROR}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder belongs to the fixture and outlives each pass, so codes of the previous case
    // must go before the next comparison.
    errors.clear();
    const auto handle = OpenAndSend();
    c.play(*this, handle);
    session.Pump();
    ASSERT_EQ(request->GetState(), HTTP_REQUEST_DONE);
    EXPECT_EQ(errors, std::vector<int>{c.codes.back()});
    // Starts as true so that a GetResult() that returned without writing the flag would be
    // noticed. The return value says that a result exists, the flag says whether the run
    // succeeded.
    bool success = true;
    EXPECT_TRUE(request->GetResult(success));
    EXPECT_FALSE(success);
    EXPECT_EQ(StackCodes(), c.codes);
    // Brings the request back to idle, without which the next case's Open would be refused.
    request->Close();
    EXPECT_TRUE(request->IsIdle());
  }
}

// A thread that waits for DONE must find OnError's work done: the callback runs while the request
// is still in progress, and the state turns DONE (with its state change reported) only after it.
TEST_F(RequestFixture, OnErrorHasRunWhenAnotherThreadSeesDone) {
  struct Case {
    const char* name;
    std::function<void(RequestFixture&, platform::HttpHandle)> fail;
    int code;
  };
  const Case cases[] = {
      {"platform error",
       [](RequestFixture& f, platform::HttpHandle h) {
         f.fake->RequestError(h, platform::HTTP_API_SEND_REQUEST,
                              platform::HTTP_ERROR_CANNOT_CONNECT);
       },
       ERR_HTTP_REQUEST_ERROR},
      {"cancel", [](RequestFixture& f, platform::HttpHandle) { f.request->Cancel(); },
       ERR_HTTP_CANCELLED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    errors.clear();
    states.clear();
    std::atomic<bool> recorded{false};
    // Starts as DONE, a value the check below rejects, so a callback that did not run cannot pass
    // for one that saw SENDING.
    HttpRequestState stateInCallback = HTTP_REQUEST_DONE;
    std::size_t stateChangesBefore = 0;
    Codes resultInCallback;
    request->SetOnError([&](HttpRequest& failed, int code) {
      stateInCallback = failed.GetState();
      // With the list cleared, Open and Send have recorded {1,0}, {2,1} and {3,2}, so this is 3
      // and the list must hold 4 once DONE is reported.
      stateChangesBefore = states.size();
      bool success = true;
      if (failed.GetResult(success) && !success)
        resultInCallback = StackCodes();  // already final
      std::this_thread::sleep_for(
          std::chrono::milliseconds(30));  // a watcher must not see DONE meanwhile
      errors.push_back(code);
      recorded = true;
    });
    const auto handle = OpenAndSend();
    // Both failures only take effect in the Pump below, which leaves time to start the watcher
    // first.
    c.fail(*this, handle);
    std::atomic<bool> recordedAtDone{false};
    // Polls the state from a second thread and notes whether OnError had finished at the moment
    // DONE became visible. If DONE were set before the callback, the 30 ms sleep would make this
    // read false.
    std::thread watcher([&] {
      testsupport::WaitUntil([&] { return request->GetState() == HTTP_REQUEST_DONE; });
      recordedAtDone = recorded.load();
    });
    session.Pump();
    watcher.join();
    EXPECT_TRUE(recordedAtDone);
    EXPECT_EQ(stateInCallback, HTTP_REQUEST_SENDING);
    ASSERT_EQ(states.size(), stateChangesBefore + 1);  // DONE is reported after OnError
    EXPECT_EQ(states.back(), (std::pair<int, int>{HTTP_REQUEST_DONE, HTTP_REQUEST_SENDING}));
    EXPECT_EQ(errors, std::vector<int>{c.code});
    ASSERT_FALSE(resultInCallback.empty());
    EXPECT_EQ(resultInCallback.back(), c.code);
    request->Close();
  }
}

// OnError of a synchronous run may cancel or close its own request without waiting for itself.
TEST_F(RequestFixture, ASynchronousRunsOnErrorMayCloseItsRequest) {
  ASSERT_TRUE(request->Open("http://a.test/p", "GET"));
  // The handle is fetched before Send, because a synchronous Send returns only when the run is
  // over and the other thread needs the handle meanwhile.
  const auto handle = fake->LastRequest();
  request->SetOnError([&](HttpRequest& failed, int code) {
    errors.push_back(code);
    failed.Cancel();
    failed.Close();
  });
  std::thread platformThread([&] {
    // Waiting for SendRequest keeps the error from arriving before there is a send to fail.
    testsupport::WaitUntil([&] { return fake->CountCalls("SendRequest") >= 1; });
    fake->RequestError(handle, platform::HTTP_API_SEND_REQUEST,
                       platform::HTTP_ERROR_CANNOT_CONNECT);
  });
  EXPECT_FALSE(request->Send(nullptr, nullptr, 0, 0, false));
  platformThread.join();
  EXPECT_EQ(errors, std::vector<int>{ERR_HTTP_REQUEST_ERROR});
  // The Close inside the callback did not turn the request idle, and the Cancel added no second
  // error. The run still ends in DONE, and the Close after Send has returned does the rest.
  EXPECT_EQ(request->GetState(), HTTP_REQUEST_DONE);
  request->Close();
  EXPECT_TRUE(request->IsIdle());
}

TEST_F(RequestFixture, RefusingCallbacksGive10015OnlyWhenTheyPushedNothing) {
  for (int own : {0, 31234}) {
    SCOPED_TRACE(own);
    errors.clear();
    request->SetOnHeaders([own](HttpRequest&, const HttpStatusLine&, const HttpHeaderMap&) {
      // A callback that pushes its own code before refusing has that code reported alone; with 0
      // it pushes nothing and ERR_HTTP_CALLBACK_REFUSED fills the gap.
      if (own != 0)
        Errors::Push(own);
      return false;
    });
    const auto handle = OpenAndSend();
    fake->SendComplete(handle);
    session.Pump();
    fake->HeadersAvailable(handle, kHead);
    session.Pump();
    const int expected = own != 0 ? own : ERR_HTTP_CALLBACK_REFUSED;
    EXPECT_EQ(errors, std::vector<int>{expected});
    bool success = true;
    request->GetResult(success);
    EXPECT_EQ(StackCodes(), Codes{expected});
    request->Close();
  }
}

TEST_F(RequestFixture, BodyOverrunEndsTheRun) {
  // The default provider always produces 1,024 bytes: its third call overruns 3,000.
  const auto handle = OpenAndSend("PUT", 3000);
  // After two blocks 3000 - 2048 = 952 bytes remain. The third block of 1,024 does not fit and is
  // not written at all, hence two WriteData calls.
  fake->SendComplete(handle);
  session.Pump();
  fake->WriteComplete(handle);
  session.Pump();
  EXPECT_TRUE(errors.empty());
  fake->WriteComplete(handle);
  session.Pump();
  EXPECT_EQ(errors, std::vector<int>{ERR_HTTP_BODY_OVERRUN});
  EXPECT_EQ(fake->CountCalls("WriteData"), 2);
}

TEST_F(RequestFixture, CancelInReceivingEndsOnTheNextPump) {
  const auto handle = OpenAndSend();
  fake->SendComplete(handle);
  session.Pump();
  fake->HeadersAvailable(handle, kHead);
  session.Pump();
  ASSERT_EQ(request->GetState(), HTTP_REQUEST_RECEIVING);
  // Cancel only asks for the end. The state change, OnError and the final result all come from the
  // next Pump, on the thread that pumps.
  request->Cancel();
  EXPECT_EQ(request->GetState(), HTTP_REQUEST_RECEIVING);  // returns at once
  session.Pump();
  EXPECT_EQ(request->GetState(), HTTP_REQUEST_DONE);
  EXPECT_EQ(errors, std::vector<int>{ERR_HTTP_CANCELLED});
  bool success = true;
  EXPECT_TRUE(request->GetResult(success));
  EXPECT_FALSE(success);
  EXPECT_EQ(StackCodes(), Codes{ERR_HTTP_CANCELLED});
  // The cancellation the platform reports afterwards changes nothing.
  fake->RequestError(handle, platform::HTTP_API_READ_DATA,
                     platform::HTTP_ERROR_OPERATION_CANCELLED);
  session.Pump();
  // The run already ended with ERR_HTTP_CANCELLED, so the late platform error must not call
  // OnError again.
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(RequestFixture, ACancelQueuedBehindTheEndDoesNotFailACompletedRun) {
  const auto handle = OpenAndSend();
  fake->SendComplete(handle);
  session.Pump();
  fake->HeadersAvailable(handle, kHead);
  session.Pump();
  fake->DataAvailable(handle, 0);  // end of data queued
  request->Cancel();               // still RECEIVING: a cancel event goes in behind it
  // Events are taken in the order they were queued: the end of data completes the run, and the
  // cancel behind it finds nothing left to stop.
  session.Pump();
  EXPECT_EQ(request->GetState(), HTTP_REQUEST_DONE);
  EXPECT_TRUE(errors.empty());
  bool success = false;
  request->GetResult(success);
  EXPECT_TRUE(success);
}

TEST_F(RequestFixture, AFullEventRingNeverHoldsTheBackendThread) {
  const auto handle = OpenAndSend();
  fake->SendComplete(handle);
  session.Pump();
  fake->HeadersAvailable(handle, kHead);
  session.Pump();
  // 300 completed reads of one byte each while nobody pumps: more than the ring holds.
  std::uint8_t byte = 'x';
  // Notifying and pumping share this one thread, so a Notify that waited for room in the ring
  // would hang the test here.
  for (int i = 0; i < 300; ++i)
    fake->Notify(handle, platform::HTTP_CALLBACK_STATUS_READ_COMPLETE, &byte, 1);
  // Several passes, so that the test does not depend on a single Pump taking the whole backlog.
  for (int pass = 0; pass < 5; ++pass)
    session.Pump();
  EXPECT_EQ(request->GetBytesReceived(), 300u);
  // Each byte was delivered to OnData once: nothing was dropped when the ring was full, and
  // nothing was repeated.
  EXPECT_EQ(received.size(), 300u);
}

// A refused Open must leave the request idle and usable, so the same request goes through the
// refusals and then opens normally.
TEST_F(RequestFixture, OpenRefusesWhatItMust) {
  // The marker shows the difference between refusals: a null method adds its code above 555, while
  // the URL cases below leave only their own code.
  Errors::ClearAndPush(555);
  EXPECT_FALSE(request->Open("http://a.test/", nullptr));
  EXPECT_EQ(StackCodes(), (Codes{555, ERR_HTTP_BAD_ARGUMENT}));  // pushed on top
  EXPECT_TRUE(request->IsIdle());

  struct Case {
    const char* url;
    Codes codes;
  };
  const Case cases[] = {
      {"no-scheme.test/path", {ERR_HTTP_INVALID_URL}},    // empty host reaches Connect
      {"http://a.test:70000/p", {ERR_HTTP_INVALID_URL}},  // not truncated to a 16-bit port
      {"http://a.test:-1/p", {ERR_HTTP_INVALID_URL}},
      {"http://a.test:99999999999/p", {ERR_HTTP_INVALID_URL}},  // beyond 32 bits
  };
  for (const auto& c : cases) {
    states.clear();
    EXPECT_FALSE(request->Open(c.url, "GET")) << c.url;
    EXPECT_EQ(StackCodes(), c.codes) << c.url;
    EXPECT_TRUE(request->IsIdle()) << c.url;
    // The request enters state 1 and falls back to 0, so observers see both steps of a refused
    // Open.
    EXPECT_EQ(states, (States{{1, 0}, {0, 1}})) << c.url;
  }
  // When the platform refuses, its code lies below ERR_WIN32_ERROR, with no HTTP code on top.
  fake->FailNext("OpenRequest", 5);
  EXPECT_FALSE(request->Open("http://a.test/p", "GET"));
  EXPECT_EQ(StackCodes(), (Codes{5, foundation::ERR_WIN32_ERROR}));
  EXPECT_TRUE(request->IsIdle());

  ASSERT_TRUE(request->Open("https://secure.test/p", "GET"));
  EXPECT_EQ(fake->RequestFlags(fake->LastRequest()), platform::HTTP_FLAG_SECURE);
  // Registering the status callback is the last backend call of a successful Open.
  EXPECT_EQ(fake->Calls().back().name, "SetStatusCallback");
  EXPECT_EQ(fake->Calls().back().number, 0x007E4C00u);
  // A second Open replaces the marker with ERR_HTTP_BUSY and leaves the open request as it was.
  Errors::ClearAndPush(1);
  EXPECT_FALSE(request->Open("https://secure.test/p", "GET"));
  EXPECT_EQ(StackCodes(), Codes{ERR_HTTP_BUSY});
  EXPECT_EQ(request->GetState(), HTTP_REQUEST_OPENED);
}

// Calls Send and GetResult in states that do not allow them. GetResult tells the states apart:
// NOT_OPEN when idle, NOT_FINISHED when opened, BAD_STATE while sending.
TEST_F(RequestFixture, SendAndGetResultRefuseOutOfTurn) {
  bool success = false;
  EXPECT_FALSE(request->Send(nullptr, nullptr, 0, 0, true));
  EXPECT_EQ(StackCodes(), Codes{ERR_HTTP_NOT_OPEN});
  EXPECT_FALSE(request->GetResult(success));
  EXPECT_EQ(StackCodes(), Codes{ERR_HTTP_NOT_OPEN});

  ASSERT_TRUE(request->Open("http://a.test/p", "POST"));
  EXPECT_FALSE(request->GetResult(success));
  EXPECT_EQ(StackCodes(), Codes{ERR_HTTP_NOT_FINISHED});
  const char body[20] = {};
  struct Case {
    const void* body;
    std::uint64_t length, total;
  };
  // In turn: an initial part of 20 bytes that exceeds the total of 10, a body pointer with length
  // 0, and a length of 5 without a body.
  const Case bad[] = {{body, 20, 10}, {body, 0, 10}, {nullptr, 5, 10}};
  for (const auto& c : bad) {
    states.clear();
    EXPECT_FALSE(request->Send(nullptr, c.body, c.length, c.total, true));
    EXPECT_EQ(StackCodes(), Codes{ERR_HTTP_BAD_ARGUMENT});
    EXPECT_EQ(request->GetState(), HTTP_REQUEST_OPENED);
    // Send moves to SENDING before it checks its arguments and steps back on refusal, so the
    // caller can send again without a new Open.
    EXPECT_EQ(states, (States{{3, 2}, {2, 3}}));
  }
  fake->FailNext("SendRequest", platform::HTTP_ERROR_CANNOT_CONNECT);
  EXPECT_FALSE(request->Send(nullptr, nullptr, 0, 3000, true));
  EXPECT_EQ(StackCodes(),
            (Codes{platform::HTTP_ERROR_CANNOT_CONNECT, foundation::ERR_WIN32_ERROR}));
  EXPECT_EQ(request->GetState(), HTTP_REQUEST_OPENED);

  // Succeeds on the same Open after four refused sends. Five bytes go along at once out of the
  // 3,000 announced.
  ASSERT_TRUE(request->Send("X-Hash-Check: enabled\r\n", body, 5, 3000, true));
  // The fake logs the headers, a bar and the initial body. The body is five zero bytes, so it is
  // built by count: a plain literal would end at the first zero.
  EXPECT_EQ(fake->Calls().back().text,
            std::string("X-Hash-Check: enabled\r\n|") + std::string(5, '\0'));
  EXPECT_FALSE(request->GetResult(success));
  EXPECT_EQ(StackCodes(), Codes{ERR_HTTP_BAD_STATE});
  EXPECT_FALSE(request->Send(nullptr, nullptr, 0, 0, true));
  EXPECT_EQ(StackCodes(), Codes{ERR_HTTP_BAD_STATE});
}

TEST_F(RequestFixture, CloseWaitsForTheClosingNotification) {
  const auto handle = OpenAndSend();
  fake->SendComplete(handle);
  session.Pump();
  fake->RequestError(handle, platform::HTTP_API_SEND_REQUEST, platform::HTTP_ERROR_CANNOT_CONNECT);
  session.Pump();
  ASSERT_EQ(request->GetState(), HTTP_REQUEST_DONE);
  states.clear();
  // Holds the closing notification back until DeliverClosing(), which lets the test decide when
  // Close() may return.
  fake->SetDeferClosing(true);
  std::atomic<bool> delivered{false};
  std::thread platformThread([&] {
    // Releases the notification only after two CloseHandle calls and another 50 ms, so a Close()
    // that did not wait would return while the flag is still false.
    testsupport::WaitUntil([&] { return fake->CountCalls("CloseHandle") >= 2; });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Set before the delivery, since Close() may return as soon as the notification arrives and
    // the flag is checked right after it.
    delivered = true;
    fake->DeliverClosing(handle);
  });
  request->Close();
  EXPECT_TRUE(delivered.load());
  platformThread.join();
  EXPECT_EQ(states, (States{{0, 6}}));
  // Closing an idle request must do nothing: no further handle is closed and no state change is
  // reported.
  const int closes = fake->CountCalls("CloseHandle");
  request->Close();
  EXPECT_EQ(fake->CountCalls("CloseHandle"), closes);
  EXPECT_EQ(states.size(), 1u);
}

TEST_F(RequestFixture, SynchronousSendRunsCallbacksOnTheCallingThread) {
  ASSERT_TRUE(request->Open("http://a.test/p", "GET"));
  const auto handle = fake->LastRequest();
  std::vector<std::thread::id> callbackThreads;
  request->SetOnData([&](HttpRequest&, const std::uint8_t*, std::size_t) {
    callbackThreads.push_back(std::this_thread::get_id());
    return true;
  });
  request->SetOnComplete([&](HttpRequest&, std::uint64_t total) {
    callbackThreads.push_back(std::this_thread::get_id());
    // Returning false would refuse the run, so a wrong total would also make Send fail.
    return total == 5;
  });
  // Codes a callback leaves behind do not reach the caller of a successful send.
  request->SetOnStateChange(
      [](HttpRequest&, HttpRequestState, HttpRequestState) { Errors::Push(4242); });
  // The platform thread has no Pump to lean on, so it paces itself by how many times the sending
  // thread has called the backend.
  auto waitFor = [&](const char* call, int count) {
    testsupport::WaitUntil([&] { return fake->CountCalls(call) >= count; });
  };
  std::thread platformThread([&] {
    waitFor("SendRequest", 1);
    fake->SendComplete(handle);
    waitFor("ReceiveResponse", 1);
    fake->HeadersAvailable(handle, kHead);
    fake->DataAvailable(handle, 5);
    fake->CompleteRead(handle, "hello");
    // The second query shows that the request is asking for more after the first piece; only then
    // does the 0 announce the end.
    waitFor("QueryDataAvailable", 2);
    fake->DataAvailable(handle, 0);
  });
  EXPECT_TRUE(request->Send(nullptr, nullptr, 0, 0, false));
  platformThread.join();
  EXPECT_EQ(StackCodes(), Codes{});
  EXPECT_EQ(request->GetState(), HTTP_REQUEST_DONE);
  // Exactly two entries, one from OnData and one from OnComplete, both carrying the id of the
  // thread that called Send.
  EXPECT_EQ(callbackThreads, (std::vector<std::thread::id>(2, std::this_thread::get_id())));
  EXPECT_FALSE(request->Pump());  // the session does not pump synchronous requests
}

}  // namespace
}  // namespace orvyn::net
