#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "foundation/errors/error_code_stack.h"
#include "net/http/http_errors.h"
#include "patch/client/http_client_updater.h"
#include "patch/client/patch_client_errors.h"
#include "patch/client/patch_token_request.h"
#include "patch/client/version_check_request.h"
#include "tools/testserver/test_server.h"

namespace orvyn::patch {
namespace {

namespace Errors = foundation::ErrorCodeStack;

// A patch list of one entry padded with empty lines to exactly `size` bytes.
std::string PatchListBody(std::size_t size) {
  const std::string head = "--b\r\nContent-Type: text/plain\r\n\r\n10\t0\t0\t0\tv1\t\t16\t\thttp://h/f/p.patch\n";
  const std::string tail = "\r\n--b--\r\n";
  return head + std::string(size - head.size() - tail.size(), '\n') + tail;
}

// Answers from outside are read up to a limit, never without one.
class AnswerLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    ASSERT_TRUE(m_session.Open({"test", "", ""}));
    m_pump.SetSession(&m_session);
    ASSERT_TRUE(m_pump.Start(0, 0));
  }
  void TearDown() override {
    m_pump.Stop();
    m_session.Close();
    m_server.Stop();
  }

  static void WaitWhile(const std::function<bool()>& busy) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (busy() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  tools::TestServer m_server;
  net::HttpSession m_session;
  HttpClientUpdater m_pump;
};

TEST_F(AnswerLimitsTest, VersionCheckAnswers) {
  struct Case {
    const char* name;
    std::size_t size;
    bool taken;
  };
  const Case cases[] = {
      {"at the limit", VersionCheckExchange::MAX_ANSWER_SIZE, true},
      {"a byte over it", VersionCheckExchange::MAX_ANSWER_SIZE + 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tools::TestResponse answer;
    answer.headers.emplace_back("Content-Type", "multipart/mixed; boundary=b");
    answer.body = PatchListBody(c.size);
    m_server.SetResponse("/http/win32/r_boot/v0", answer);
    VersionCheckQuery query;
    query.platform = "win32";
    query.urlSegment = "http";
    query.repository = "r_boot";
    query.version = "v0";
    const PatchEndpoint endpoint{Utf8String("http"), Utf8String("127.0.0.1"), m_server.Port(), Utf8String()};
    BootVersionCheckRequest check(m_session, endpoint, 0);
    ASSERT_TRUE(check.Send(query));
    WaitWhile([&] { return check.IsBusy(); });
    VersionCheckResult result;
    Errors::Clear();
    EXPECT_EQ(check.TakeResult(result), c.taken);
    EXPECT_EQ(result.patchList.size(), c.taken ? 1u : 0u);
    EXPECT_EQ(Errors::Contains(ERR_BOOT_CHECK_PARSE), !c.taken);
  }
}

TEST_F(AnswerLimitsTest, TokenAnswers) {
  struct Case {
    const char* name;
    std::size_t size;
    bool taken;
  };
  const Case cases[] = {
      {"at the limit", PatchTokenRequest::MAX_ANSWER_SIZE, true},
      {"a byte over it", PatchTokenRequest::MAX_ANSWER_SIZE + 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tools::TestResponse answer;
    answer.body = std::string(c.size, 'u');
    m_server.SetResponse("/gen_token", answer);
    const PatchEndpoint endpoint{Utf8String("http"), Utf8String("127.0.0.1"), m_server.Port(),
                                 Utf8String("/gen_token")};
    PatchTokenRequest token(m_session, endpoint);
    ASSERT_TRUE(token.Send({Utf8String("id"), Utf8String("http://h/f/p.patch")}));
    WaitWhile([&] { return token.IsBusy(); });
    Utf8String url;
    Errors::Clear();
    EXPECT_EQ(token.TakeResult(url), c.taken);
    EXPECT_EQ(url.ByteLength(), c.taken ? c.size : 0u);
    EXPECT_EQ(Errors::Contains(net::ERR_HTTP_CALLBACK_REFUSED), !c.taken);
  }
}

}  // namespace
}  // namespace orvyn::patch
