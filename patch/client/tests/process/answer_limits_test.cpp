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
#include "testsupport/wait_until.h"
#include "tools/testserver/test_server.h"

namespace orvyn::patch {
namespace {

namespace Errors = foundation::ErrorCodeStack;

// A patch list of one entry padded with empty lines to exactly `size` bytes.
std::string PatchListBody(std::size_t size) {
  const std::string head =
      "--b\r\nContent-Type: text/plain\r\n\r\n10\t0\t0\t0\tv1\t\t16\t\thttp://h/f/p.patch\n";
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

  // Under Wine a 32 MiB answer takes about half a minute to arrive and be read, longer on a
  // loaded machine.
  static void WaitWhile(const std::function<bool()>& busy) {
    testsupport::WaitUntil([&] { return !busy(); }, std::chrono::seconds(120));
  }

  // A boot check answered with a patch list of `size` bytes; the entries taken.
  bool Check(std::size_t size, std::size_t& taken) {
    tools::TestResponse answer;
    answer.headers.emplace_back("Content-Type", "multipart/mixed; boundary=b");
    answer.body = PatchListBody(size);
    m_server.SetResponse("/http/win32/r_boot/v0", answer);
    VersionCheckQuery query;
    query.platform = "win32";
    query.urlSegment = "http";
    query.repository = "r_boot";
    query.version = "v0";
    BootVersionCheckRequest check(
        m_session, {Utf8String("http"), Utf8String("127.0.0.1"), m_server.Port(), {}}, 0);
    EXPECT_TRUE(check.Send(query));
    WaitWhile([&] { return check.IsBusy(); });
    VersionCheckResult result;
    Errors::Clear();
    const bool ok = check.TakeResult(result);
    taken = result.patchList.size();
    return ok;
  }

  // A token request answered with `size` bytes; the bytes taken.
  bool Token(std::size_t size, std::size_t& taken) {
    tools::TestResponse answer;
    answer.body = std::string(size, 'u');
    m_server.SetResponse("/gen_token", answer);
    PatchTokenRequest token(m_session, {Utf8String("http"), Utf8String("127.0.0.1"),
                                        m_server.Port(), Utf8String("/gen_token")});
    EXPECT_TRUE(token.Send({Utf8String("id"), Utf8String("http://h/f/p.patch")}));
    WaitWhile([&] { return token.IsBusy(); });
    Utf8String url;
    Errors::Clear();
    const bool ok = token.TakeResult(url);
    taken = url.ByteLength();
    return ok;
  }

  tools::TestServer m_server;
  net::HttpSession m_session;
  HttpClientUpdater m_pump;
};

TEST_F(AnswerLimitsTest, AnswersAreReadUpToALimit) {
  constexpr std::size_t kCheckLimit = VersionCheckExchange::MAX_ANSWER_SIZE;
  constexpr std::size_t kTokenLimit = PatchTokenRequest::MAX_ANSWER_SIZE;
  struct Case {
    const char* name;
    bool token;
    std::size_t size;
    std::size_t taken;  // entries or bytes; 0: refused
    int refusal;        // on the stack when refused
  };
  const Case cases[] = {
      {"check at the limit", false, kCheckLimit, 1, ERR_BOOT_CHECK_PARSE},
      {"check a byte over it", false, kCheckLimit + 1, 0, ERR_BOOT_CHECK_PARSE},
      {"token at the limit", true, kTokenLimit, kTokenLimit, net::ERR_HTTP_CALLBACK_REFUSED},
      {"token a byte over it", true, kTokenLimit + 1, 0, net::ERR_HTTP_CALLBACK_REFUSED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t taken = 0;
    EXPECT_EQ(c.token ? Token(c.size, taken) : Check(c.size, taken), c.taken != 0);
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(Errors::Contains(c.refusal), c.taken == 0);
  }
}

}  // namespace
}  // namespace orvyn::patch
