/*
 * Compares what a version check sends and what it makes of the answer, for the boot and the game
 * repository. InitClient picks the repository word and base version, CheckVersion runs the check,
 * and the test then looks at the parsed result, the error stack and the requests the publisher
 * recorded. The error stack is cleared before checks whose codes are compared, and the request
 * record goes on growing within a test, hence the counts taken beforehand and the use of the last
 * request.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "foundation/errors/error_code_stack.h"
#include "net/http/http_errors.h"
#include "patch/client/patch_client_errors.h"
#include "patch/client/tests/process/publisher_fixture.h"
#include "patch/client/version_files.h"
#include "platform/http/http_platform.h"
#include "testsupport/test_files.h"
#include "testsupport/utf8_path.h"

namespace orvyn::patch::testing {
namespace {

namespace Errors = foundation::ErrorCodeStack;

// A redirect from the https check to http is not followed: the request fails as a redirect that
// failed, under the check's own code.
std::vector<int> RefusedRedirect(int checkCode) {
  return {static_cast<int>(platform::HTTP_ERROR_REDIRECT_FAILED), foundation::ERR_WIN32_ERROR,
          net::ERR_HTTP_REQUEST_ERROR, checkCode};
}

class VersionCheckTest : public PublisherFixture {
 protected:
  void SetUp() override {
    // Version order decides what a check lists: a boot base of 2012.01.01 gets both boot patches,
    // 2012.03.01 gets none, and a game base of 2013.06.01 gets the July patch alone. The final
    // true writes the six boot programs, whose hashes the publisher then expects in a game check.
    StartPublisher({{kBootRepository, "2012.02.01.0000.0000", "bootver/D2012.02.01.0000.0000.patch",
                     5000, 1024},
                    {kBootRepository, "2012.03.01.0000.0000", "bootver/D2012.03.01.0000.0000.patch",
                     7000, 4096},
                    {kGameRepository, "2013.06.01.0000.0000", "gamever/D2013.06.01.0000.0000.patch",
                     9000, 2048},
                    {kGameRepository, "2013.07.01.0000.0000", "gamever/D2013.07.01.0000.0000.patch",
                     3000, 2048}},
                   true);
  }
};

TEST_F(VersionCheckTest, BootCheckWithPatchesAndUpToDate) {
  InitClient("boot", BASE_VERSION_TEXT);
  // 23:59 UTC on 31 December: the minute is rounded down, the date stays.
  using namespace std::chrono;
  const std::int64_t when =
      duration_cast<seconds>(
          (sys_days{year{2025} / December / 31} + hours{23} + minutes{59}).time_since_epoch())
          .count();
  PatchClient::SetWallClock([=] { return when; });
  // Starts as the opposite of the expected answer, so the check must really write it.
  bool upToDate = true;
  Errors::Clear();
  ASSERT_EQ(PatchClient::CheckVersion(upToDate, 1, 0, nullptr, nullptr, nullptr, 0),
            PATCH_RESULT_DONE)
      << ::testing::PrintToString(StackCodes());
  EXPECT_FALSE(upToDate);
  const auto& list = PatchClient::GetBootVersionCheck().result.patchList;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(PatchClient::GetBootVersionCheck().result.patchType, 0);
  const auto patches = m_publisher->Patches();
  ASSERT_GT(patches.size(), 1u);
  // Patches are in the order given in SetUp, so index 1 is the March boot patch in both lists.
  const auto& published = patches[1];
  EXPECT_EQ(list[1].patchSize, 7000u);
  EXPECT_EQ(list[1].hashBlockSize, 4096u);
  EXPECT_EQ(std::string(list[1].hashList.CStr()), published.hashList);
  EXPECT_EQ(std::string(list[1].url.CStr()),
            m_publisher->FilesBaseUrl() + "/" + published.relativePath);
  const auto requests = m_publisher->CheckRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  // Passing 1 as the second argument adds the time to the request, with 23:59 sent as 23-50; the
  // later check passes 0 and its target ends at the version.
  EXPECT_EQ(requests[0].target,
            "/http/win32/zavidazo_vuzozov_boot/2012.01.01.0000.0000/?time=2025-12-31-23-50");

  // The same client, now at the last version.
  InitClient("boot", "2012.03.01.0000.0000");
  PatchClient::GetBootVersionCheck().result.patchList.clear();
  ASSERT_EQ(PatchClient::CheckVersion(upToDate, 0, 0, nullptr, nullptr, nullptr, 0),
            PATCH_RESULT_DONE);
  EXPECT_TRUE(upToDate);
  EXPECT_EQ(m_publisher->CheckRequests().back().target,
            "/http/win32/zavidazo_vuzozov_boot/2012.03.01.0000.0000");
}

TEST_F(VersionCheckTest, ASessionIdGivenOnAnotherThreadDuringGameChecksIsSentWholeOrKept) {
  InitClient("game", "2013.06.01.0000.0000", 0);
  // A login on the window's thread while the worker's checks run.
  PatchClient::SetSessionId(Utf8String("login-0"));
  std::atomic<bool> checking{true};
  // Keeps overwriting the id with login-0, login-1 and so on, to catch a check reading it half
  // written.
  std::thread login([&] {
    for (int i = 0; checking; ++i) {
      PatchClient::SetSessionId(Utf8String(("login-" + std::to_string(i)).c_str()));
      std::this_thread::yield();
    }
  });
  std::set<std::string> answered;
  for (int check = 0; check < 5; ++check) {
    bool upToDate = true;
    Errors::Clear();
    // EXPECT and not ASSERT: returning early would destroy a thread that is still joinable, which
    // ends the whole program.
    EXPECT_EQ(PatchClient::CheckVersion(upToDate, 0, 0, nullptr, kBootVersion, nullptr, 0),
              PATCH_RESULT_DONE)
        << ::testing::PrintToString(StackCodes());
    answered.insert(PatchClient::GetGameVersionCheck().result.uniqueId.CStr());
  }
  // Must come before the join, or the loop in the other thread would never end.
  checking = false;
  login.join();
  // Each check sent one whole id: a login's, or the one the check before it was answered with.
  for (const auto& request : m_publisher->CheckRequests()) {
    // The id is the last part of the path, so a target ending in /login-7 gives login-7.
    const std::string sent = request.target.substr(request.target.rfind('/') + 1);
    // Six is the length of "login-", so the tail must be digits and at least one of them: login-12
    // passes, while a bare "login-" or login-1login-2 does not.
    const bool fromLogin = sent.rfind("login-", 0) == 0 &&
                           sent.find_first_not_of("0123456789", 6) == std::string::npos &&
                           sent.size() > 6;
    EXPECT_TRUE(fromLogin || answered.count(sent) != 0) << sent;
  }
}

TEST_F(VersionCheckTest, GameCheckPostsTheHashBodyTheServerExpects) {
  // The 2 gives Init both expansion versions; with the same count in CheckVersion they appear in
  // the body as ex1 and ex2.
  InitClient("game", "2013.06.01.0000.0000", 2);
  PatchClient::SetSessionId(Utf8String("login-session-42"));
  bool upToDate = true;
  Errors::Clear();
  ASSERT_EQ(PatchClient::CheckVersion(upToDate, 0, 0, nullptr, kBootVersion, nullptr, 2),
            PATCH_RESULT_DONE)
      << ::testing::PrintToString(StackCodes());
  EXPECT_FALSE(upToDate);
  const auto requests = m_publisher->CheckRequests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.target,
            "/http/win32/zavidazo_vuzozov_game/2013.06.01.0000.0000/login-session-42");
  // The first line of the body is the boot version, an equals sign and six comma-separated
  // entries, in the order of the names below. The entries come from the publisher's own function,
  // so both sides must hash alike.
  std::string hashLine = std::string(kBootVersion) + "=";
  const char* names[] = {"orvynboot.exe",       "orvynboot64.exe",  "orvynlauncher.exe",
                         "orvynlauncher64.exe", "orvynupdater.exe", "orvynupdater64.exe"};
  for (int i = 0; i < 6; ++i) {
    std::string entry;
    ASSERT_TRUE(tools::PublisherData::FileHashEntry(m_programs / names[i], entry));
    hashLine += (i ? "," : "") + entry;
  }
  EXPECT_EQ(request.body, hashLine + "\nex1\t2013.01.01.0000.0001\nex2\t2014.02.02.0000.0002\n");
  bool hashHeader = false;
  for (const auto& [name, value] : request.headers)
    hashHeader |= name == "X-Hash-Check" && value == "enabled";
  EXPECT_TRUE(hashHeader);

  const auto& result = PatchClient::GetGameVersionCheck().result;
  ASSERT_EQ(result.patchList.size(), 1u);
  EXPECT_STREQ(PatchClient::GetLatestVersion().CStr(), "2013.07.01.0000.0000");
  EXPECT_FALSE(PatchClient::GetSessionId().IsEmpty());
  // The id in the answer becomes the client's session id, ready for the next check to send.
  EXPECT_EQ(PatchClient::GetSessionId(), result.uniqueId);

  // Up to date: the latest version is the base version.
  InitClient("game", "2013.07.01.0000.0000", 0);
  ASSERT_EQ(PatchClient::CheckVersion(upToDate, 0, 0, nullptr, kBootVersion, nullptr, 0),
            PATCH_RESULT_DONE);
  EXPECT_TRUE(upToDate);
  EXPECT_STREQ(PatchClient::GetLatestVersion().CStr(), "2013.07.01.0000.0000");
  EXPECT_TRUE(PatchClient::GetGameVersionCheck().result.patchList.empty());

  // A changed boot program no longer matches what the server expects.
  testsupport::WriteText(m_programs / "orvynupdater.exe", "changed");
  Errors::Clear();
  EXPECT_EQ(PatchClient::CheckVersion(upToDate, 0, 0, nullptr, kBootVersion, nullptr, 0),
            PATCH_RESULT_FAILED);
  // Oldest first: the http status, the reason drawn from it, then the check that failed.
  EXPECT_EQ(StackInts(), (std::vector<int>{400, ERR_PATCH_BAD_REQUEST, ERR_GAME_CHECK_FAILED}));

  // A missing one fails before anything is sent.
  std::filesystem::remove(testsupport::Utf8Path(m_programs / "orvynlauncher64.exe"));
  const auto sent = m_publisher->CheckRequestCount();
  Errors::Clear();
  EXPECT_EQ(PatchClient::CheckVersion(upToDate, 0, 0, nullptr, kBootVersion, nullptr, 0),
            PATCH_RESULT_FAILED);
  // The top code names the missing program, where a refused check has ERR_GAME_CHECK_FAILED on
  // top.
  EXPECT_EQ(Errors::Last(), ERR_HASH_ORVYNLAUNCHER64);
  EXPECT_EQ(m_publisher->CheckRequestCount(), sent);
}

TEST_F(VersionCheckTest, StatusMapping) {
  using tools::CheckFault;
  // One fault of the publisher and the whole stack it must leave; word picks the repository, and
  // with it the boot or the game check.
  struct Case {
    const char* name;
    const char* word;
    CheckFault fault;
    std::vector<int> codes;  // the caller's stack afterwards, oldest first
  };
  // Boot and game differ in more than their own codes: a named 503 adds a server exception code
  // for the game alone, and another content type adds a missing boundary code for boot alone.
  const std::vector<Case> cases = {
      {"boot 400",
       "boot",
       CheckFault::BadRequest,
       {400, ERR_PATCH_BAD_REQUEST, ERR_BOOT_CHECK_FAILED}},
      {"boot 404",
       "boot",
       CheckFault::NotFound,
       {404, ERR_BOOT_CHECK_CLIENT_STATUS, ERR_BOOT_CHECK_FAILED}},
      {"boot 500", "boot", CheckFault::ServerError, {500, 1234, ERR_BOOT_CHECK_FAILED}},
      {"boot 503 named", "boot", CheckFault::ServerException, {503, 1234, ERR_BOOT_CHECK_FAILED}},
      {"boot redirect to http", "boot", CheckFault::Redirect,
       RefusedRedirect(ERR_BOOT_CHECK_FAILED)},
      {"boot quoted boundary",
       "boot",
       CheckFault::QuotedBoundary,
       {ERR_BOOT_CHECK_PARSE, ERR_BOOT_CHECK_FAILED}},
      {"boot other content type",
       "boot",
       CheckFault::OtherContentType,
       {ERR_BOOT_CHECK_NO_BOUNDARY, ERR_BOOT_CHECK_PARSE, ERR_BOOT_CHECK_FAILED}},
      {"game 400",
       "game",
       CheckFault::BadRequest,
       {400, ERR_PATCH_BAD_REQUEST, ERR_GAME_CHECK_FAILED}},
      {"game 404",
       "game",
       CheckFault::NotFound,
       {404, ERR_GAME_CHECK_CLIENT_STATUS, ERR_GAME_CHECK_FAILED}},
      {"game 500", "game", CheckFault::ServerError, {500, 1234, ERR_GAME_CHECK_FAILED}},
      {"game 503 named",
       "game",
       CheckFault::ServerException,
       {503, 1234, ERR_GAME_CHECK_SERVER_EXCEPTION, ERR_GAME_CHECK_FAILED}},
      {"game redirect to http", "game", CheckFault::Redirect,
       RefusedRedirect(ERR_GAME_CHECK_FAILED)},
      {"game quoted boundary",
       "game",
       CheckFault::QuotedBoundary,
       {ERR_GAME_CHECK_PARSE, ERR_GAME_CHECK_FAILED}},
      {"game other content type",
       "game",
       CheckFault::OtherContentType,
       {ERR_GAME_CHECK_PARSE, ERR_GAME_CHECK_FAILED}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InitClient(c.word, BASE_VERSION_TEXT);
    m_publisher->SetCheckFault(c.fault);
    bool upToDate = true;
    Errors::Clear();
    EXPECT_EQ(PatchClient::CheckVersion(upToDate, 0, 0, nullptr, kBootVersion, nullptr, 0),
              PATCH_RESULT_FAILED);
    EXPECT_EQ(StackInts(), c.codes);
    // A failed check must not pass for up to date, so the true set above has to be gone.
    EXPECT_FALSE(upToDate);
  }
}

TEST_F(VersionCheckTest, SettingsAndRepositoryWord) {
  InitClient("Game", BASE_VERSION_TEXT);
  bool upToDate = true;
  Errors::Clear();
  EXPECT_EQ(PatchClient::CheckVersion(upToDate, 0, 0, nullptr, kBootVersion, nullptr, 0),
            PATCH_RESULT_FAILED);
  // The word is case sensitive, and a wrong one fails with its own code alone, without the check's
  // code after it.
  EXPECT_EQ(StackInts(), std::vector<int>{ERR_REPOSITORY_WORD});

  // Seven fields are refused and change nothing; eight take "http" as the URL segment.
  PatchClientSettings settings;
  const std::string port = std::to_string(m_publisher->HttpsPort());
  // Same order as in InitClient, without the ninth field, the URL segment. The word and prefix
  // differ from those in use, so a refused Init can be told from an accepted one.
  const char* fields[8] = {"x",    "game", "127.0.0.1", port.c_str(), "other", BASE_VERSION_TEXT,
                           "/tmp", "/tmp"};
  for (int i = 0; i < 8; ++i)
    settings.fields[i] = fields[i];
  EXPECT_FALSE(PatchClient::Init(7, settings, 0, nullptr));
  EXPECT_STREQ(GetPatchClientState().repositoryWord.CStr(), "Game");
  EXPECT_TRUE(PatchClient::Init(8, settings, 0, nullptr));
  EXPECT_STREQ(GetPatchClientState().urlSegment.CStr(), "http");
  EXPECT_STREQ(GetPatchClientState().repositoryPrefix.CStr(), "other");

  // The game check over plain http, with a body given by the caller.
  PatchClient::SetGameSchemeHttp(1);
  // The port field holds the https port, so plain http needs this override as well; TearDown
  // resets both.
  PatchClient::SetGameVersionCheckPort(m_publisher->HttpPort());
  m_publisher->SetCheckFault(tools::CheckFault::None);
  const auto before = m_publisher->CheckRequestCount();
  Errors::Clear();
  // The publisher checks the hash line, so a caller's body is answered 400: proof that it was sent.
  EXPECT_EQ(PatchClient::CheckVersion(upToDate, 0, 0, nullptr, kBootVersion, "override", 0),
            PATCH_RESULT_FAILED);
  ASSERT_EQ(m_publisher->CheckRequestCount(), before + 1);
  const auto requests = m_publisher->CheckRequests();
  // The client ends the caller's body with a newline.
  EXPECT_EQ(requests.back().body, "override\n");
  // Searching back from position 0 can match at the start alone, so this tests how the target
  // begins: other and game joined by an underscore.
  EXPECT_EQ(requests.back().target.rfind("/http/win32/other_game/", 0), 0u);
}

}  // namespace
}  // namespace orvyn::patch::testing
