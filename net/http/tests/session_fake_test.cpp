/*
 * Drives HttpSession against a FakeHttpBackend, so the tests decide when a platform event such as
 * a finished send or a failed request arrives. An event raised on the fake waits until a pump pass
 * takes it; the pass then changes request states and runs callbacks. The usual path is therefore
 * open, create, send, raise an event, pump, check. Results are read from callback arguments, from
 * the calls the fake recorded, and from the error code stack, which the fixture clears before a
 * test starts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "foundation/errors/error_code_stack.h"
#include "net/http/http_errors.h"
#include "net/http/http_session.h"
#include "platform/http/fake_http_backend.h"

namespace orvyn::net {
namespace {

namespace Errors = foundation::ErrorCodeStack;
using platform::FakeHttpBackend;
using Codes = foundation::ErrorCodeList;

// Returns the whole stack as a list, so a comparison fails on a leftover code as well as on a
// missing one.
Codes FakeSessionCodes() {
  Codes codes;
  Errors::CopyToList(codes);
  return codes;
}

class SessionFixture : public ::testing::Test {
 protected:
  // Codes still on the stack from an earlier test would break the exact list comparisons.
  void SetUp() override { Errors::Clear(); }

  // A request of the session that has been sent and is waiting for its response.
  HttpRequest* StartRequest() {
    HttpRequest* request = session.CreateRequest();
    // EXPECT is used because the ASSERT macros return without a value, which does not compile in a
    // function returning a pointer.
    EXPECT_NE(request, nullptr);
    EXPECT_TRUE(request->Open("http://a.test/file", "GET"));
    EXPECT_TRUE(request->Send(nullptr, nullptr, 0, 0, true));
    return request;
  }

  std::shared_ptr<FakeHttpBackend> fake = std::make_shared<FakeHttpBackend>();
  // Declared after fake: members are initialised in declaration order, and the session takes the
  // backend in its constructor.
  HttpSession session{fake};
};

TEST_F(SessionFixture, OpenChoosesProxyAccessAndRefusesASecondOpen) {
  EXPECT_EQ(session.GetAgent(), "KESTREL HTTP CLIENT 0.1");
  // The pushed 1 must be gone after the refused call, since the expected list holds one code, not
  // two.
  Errors::ClearAndPush(1);
  EXPECT_EQ(session.CreateRequest(), nullptr);
  EXPECT_EQ(FakeSessionCodes(), Codes{ERR_HTTP_SESSION_NOT_OPEN});

  ASSERT_TRUE(session.Open({"ORVYN PATCH CLIENT", "proxy.test:3128", ""}));
  EXPECT_FALSE(session.Open({"other", "", ""}));
  EXPECT_EQ(FakeSessionCodes(), Codes{ERR_HTTP_SESSION_ALREADY_OPEN});
  EXPECT_EQ(session.GetAgent(), "ORVYN PATCH CLIENT");
  EXPECT_EQ(session.GetProxy(), "proxy.test:3128");
  session.Close();
  ASSERT_TRUE(session.Open({"ORVYN PATCH CLIENT", "", ""}));

  auto calls = fake->Calls();
  ASSERT_EQ(fake->CountCalls("Open"), 2);
  // The fake joins the open arguments with '|'. Naming a proxy brings "<local>" as the third part.
  EXPECT_EQ(calls[0].text, "ORVYN PATCH CLIENT|proxy.test:3128|<local>");
  EXPECT_EQ(calls[0].number, platform::HTTP_ACCESS_TYPE_NAMED_PROXY);
  // The search starts one past the first record, which is an Open itself, and skips whatever the
  // Close in between recorded.
  auto second =
      std::find_if(calls.begin() + 1, calls.end(), [](auto& c) { return c.name == "Open"; });
  EXPECT_EQ(second->text, "ORVYN PATCH CLIENT||");
  EXPECT_EQ(second->number, platform::HTTP_ACCESS_TYPE_NO_PROXY);
}

TEST_F(SessionFixture, AFailedOpenPushesThePlatformError) {
  fake->FailNext("Open", platform::HTTP_ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(session.Open({"agent", "", ""}));
  // The platform's code stays beside the general ERR_WIN32_ERROR, so a caller can still tell the
  // cause.
  EXPECT_EQ(FakeSessionCodes(),
            (Codes{platform::HTTP_ERROR_INVALID_PARAMETER, foundation::ERR_WIN32_ERROR}));
  EXPECT_FALSE(session.IsOpen());
}

TEST_F(SessionFixture, ReleaseDeletesAtRestAndRetiresBusyRequests) {
  ASSERT_TRUE(session.Open({"agent", "", ""}));
  HttpRequest* opened = session.CreateRequest();
  ASSERT_TRUE(opened->Open("http://a.test/x", "GET"));
  session.ReleaseRequest(opened);
  EXPECT_EQ(opened, nullptr);
  // One opened request accounts for two closed handles, and they close at once, without a pump
  // pass. The session is still open, so its own handle is not in the count.
  EXPECT_EQ(fake->CountCalls("CloseHandle"), 2);

  HttpRequest* busy = StartRequest();
  int cancelled = 0;
  busy->SetOnError([&](HttpRequest&, int code) { cancelled = code; });
  // ReleaseRequest nulls the pointer it is given, so a second pointer is needed to try releasing
  // the same request twice.
  HttpRequest* alias = busy;
  session.ReleaseRequest(busy);
  EXPECT_EQ(busy, nullptr);       // never left pointing at a request that a pump pass deletes
  session.ReleaseRequest(alias);  // already retiring: nothing happens
  EXPECT_TRUE(session.Pump());
  EXPECT_EQ(session.GetPumpPause(), 100u);  // no active request, though one was retiring
  EXPECT_EQ(cancelled, ERR_HTTP_CANCELLED);
  // Two closes from the first request plus two from the busy one. The second release added none.
  EXPECT_EQ(fake->CountCalls("CloseHandle"), 4);
  EXPECT_FALSE(session.Pump());
}

TEST_F(SessionFixture, PumpPauseFollowsTheActiveList) {
  ASSERT_TRUE(session.Open({"agent", "", ""}));
  EXPECT_FALSE(session.Pump());
  // The pause is 100 with no active request and drops to 0 as soon as one has been created, even
  // before it is opened.
  EXPECT_EQ(session.GetPumpPause(), 100u);
  HttpRequest* request = session.CreateRequest();
  session.Pump();
  EXPECT_EQ(session.GetPumpPause(), 0u);
  session.ReleaseRequest(request);
  Errors::ClearAndPush(3);
  session.Pump();
  EXPECT_TRUE(Errors::IsEmpty());  // a pass leaves the pumping thread's stack clean
}

TEST_F(SessionFixture, AWaitBetweenPassesEndsWithAnEventNoPassHasTaken) {
  ASSERT_TRUE(session.Open({"agent", "", ""}));
  StartRequest();
  const platform::HttpHandle handle = fake->LastRequest();
  // This pass takes whatever the send left pending, so the zero-length wait below starts from a
  // quiet session.
  session.Pump();
  EXPECT_FALSE(session.WaitForEvents(0));

  std::thread platformThread([&] { fake->SendComplete(handle); });
  // 30000 is just an upper bound: the wait ends when the event arrives, and also succeeds if
  // SendComplete ran before the wait began.
  EXPECT_TRUE(session.WaitForEvents(30000));
  platformThread.join();
  EXPECT_TRUE(session.WaitForEvents(0));  // still there until a pass takes it

  EXPECT_TRUE(session.Pump());
  EXPECT_FALSE(session.WaitForEvents(0));
  fake->HeadersAvailable(handle, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  EXPECT_TRUE(session.WaitForEvents(0));  // a second event after a pass wakes again
}

TEST_F(SessionFixture, CloseCancelsADownloadOnTheClosingThread) {
  ASSERT_TRUE(session.Open({"agent", "", ""}));
  HttpRequest* request = StartRequest();
  const auto handle = fake->LastRequest();
  std::thread::id pumpThread;
  std::thread pumper([&] {
    pumpThread = std::this_thread::get_id();
    fake->SendComplete(handle);
    session.Pump();  // this thread becomes the owner
  });
  pumper.join();
  // Shows that the pass on the other thread took the send event, so the request really was in
  // progress under that thread before this one closes it.
  ASSERT_EQ(request->GetState(), HTTP_REQUEST_WAITING_RESPONSE);

  int code = 0;
  std::thread::id callbackThread;
  request->SetOnError([&](HttpRequest&, int error) {
    code = error;
    callbackThread = std::this_thread::get_id();
  });
  session.Close();
  EXPECT_EQ(code, ERR_HTTP_CANCELLED);
  EXPECT_EQ(callbackThread, std::this_thread::get_id());
  EXPECT_NE(callbackThread, pumpThread);
  EXPECT_FALSE(session.IsOpen());
  session.Close();  // closed: nothing further
  // Two handles of the request and one of the session; the second Close adds none.
  EXPECT_EQ(fake->CountCalls("CloseHandle"), 3);
}

TEST_F(SessionFixture, ACallbackMayReleaseItsOwnRequest) {
  ASSERT_TRUE(session.Open({"agent", "", ""}));
  HttpRequest* request = StartRequest();
  const auto handle = fake->LastRequest();
  // The callback releases through this copy, which becomes null. The variable request keeps the
  // old address and must not be used after the pass.
  HttpRequest* held = request;
  request->SetOnError([&](HttpRequest&, int) { session.ReleaseRequest(held); });
  fake->RequestError(handle, platform::HTTP_API_SEND_REQUEST, platform::HTTP_ERROR_CANNOT_CONNECT);
  EXPECT_TRUE(session.Pump());
  EXPECT_EQ(held, nullptr);
  EXPECT_FALSE(session.Pump());
  EXPECT_EQ(fake->CountCalls("CloseHandle"), 2);
}

TEST_F(SessionFixture, ACallbackMayCloseTheSession) {
  ASSERT_TRUE(session.Open({"agent", "", ""}));
  HttpRequest* closer = StartRequest();
  const auto closerHandle = fake->LastRequest();
  HttpRequest* other = StartRequest();
  int otherError = 0;
  other->SetOnError([&](HttpRequest&, int code) { otherError = code; });
  closer->SetOnError([&](HttpRequest&, int) { session.Close(); });
  fake->RequestError(closerHandle, platform::HTTP_API_SEND_REQUEST,
                     platform::HTTP_ERROR_CANNOT_CONNECT);
  // The closing callback runs inside this pass, so the session has to cancel the other request and
  // finish the pass while already closed.
  session.Pump();
  EXPECT_FALSE(session.IsOpen());
  EXPECT_EQ(otherError, ERR_HTTP_CANCELLED);
  EXPECT_FALSE(session.Pump());  // both requests were deleted by the end of the pass
  // Two requests with two handles each, plus the session's own: 2 * 2 + 1 = 5.
  EXPECT_EQ(fake->CountCalls("CloseHandle"), 5);
}

TEST_F(SessionFixture, RequestsOfOneSessionDoNotShareCodes) {
  ASSERT_TRUE(session.Open({"agent", "", ""}));
  HttpRequest* failing = StartRequest();
  const auto failingHandle = fake->LastRequest();
  HttpRequest* fine = StartRequest();
  const auto fineHandle = fake->LastRequest();
  int fineError = 0;
  fine->SetOnError([&](HttpRequest&, int code) { fineError = code; });
  // The failing request's callback leaves codes behind; the next request's refusal must not see
  // them.
  failing->SetOnError([](HttpRequest&, int) { Errors::Push(4242); });
  // Returning false here makes the request fail with ERR_HTTP_CALLBACK_REFUSED once its send
  // completes.
  fine->SetBeforeReceive([](HttpRequest&) { return false; });
  fake->RequestError(failingHandle, platform::HTTP_API_SEND_REQUEST,
                     platform::HTTP_ERROR_CANNOT_CONNECT);
  fake->SendComplete(fineHandle);
  session.Pump();
  EXPECT_EQ(fineError, ERR_HTTP_CALLBACK_REFUSED);
  bool success = true;
  // GetResult brings the codes of this request onto the calling thread's stack. The 4242 pushed by
  // the other callback must not be among them.
  fine->GetResult(success);
  EXPECT_EQ(FakeSessionCodes(), Codes{ERR_HTTP_CALLBACK_REFUSED});
  session.ReleaseRequest(failing);
  session.ReleaseRequest(fine);
}

}  // namespace
}  // namespace orvyn::net
