/*
 * Gives a test a running publisher and a patch client pointed at it. StartPublisher comes first,
 * because InitClient reads the port of the running program; InitClient may then be called again
 * with another word or version. The client's functions are static and its state is shared, so
 * TearDown puts back settings that would otherwise reach the next test. The free helpers poll a
 * download to its end and copy the error stack for messages and comparisons.
 */
#pragma once
// The local publisher program over a generated data folder, and the patch client set up against
// it.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "patch/client/patch_client.h"
#include "patch/client/patch_client_errors.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"
#include "testsupport/wait_until.h"
#include "tools/publisher/publisher_process.h"
#include "tools/testserver/test_server.h"

namespace orvyn::patch::testing {

using testsupport::TempFolder;

// Sleeps at most a few milliseconds whatever it is asked, so the client's 100 ms polls run fast.
class ShortSleeper final : public platform::Sleeper {
 public:
  void SleepMs(std::uint32_t milliseconds) override {
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::min<std::uint32_t>(milliseconds, 2)));
  }
};

// The size decides how many bytes are generated; the other fields make up the patch's line in
// patches.list.
struct PatchSpec {
  std::string repository;
  std::string version;
  std::string relativePath;
  std::uint64_t size;
  std::uint64_t blockSize;
};

// StartPublisher passes 1 for the first patch, 2 for the second and so on, so patches of equal
// size come from different seeds.
inline std::string PatchBytes(std::uint64_t size, std::uint64_t seed) {
  std::string bytes = tools::TestServer::PatternBody(size, seed * 7919);
  return bytes;
}

inline std::vector<std::string> StackCodes() {
  foundation::ErrorCodeList list;
  foundation::ErrorCodeStack::CopyToList(list);
  std::vector<std::string> codes;
  for (int code : list)
    codes.push_back(std::to_string(code));
  return codes;
}

// The same codes as numbers, oldest first, to compare with an expected sequence.
inline std::vector<int> StackInts() {
  foundation::ErrorCodeList list;
  foundation::ErrorCodeStack::CopyToList(list);
  return std::vector<int>(list.begin(), list.end());
}

// Waits (bounded) until the poll reports something other than "running".
inline std::int32_t PollUntilDone(const std::function<std::int32_t()>& poll,
                                  std::chrono::seconds limit = std::chrono::seconds(60)) {
  // After a timeout this is still RUNNING, so a comparison with a final result fails and the test
  // does not hang.
  std::int32_t result = PATCH_RESULT_RUNNING;
  testsupport::WaitUntil([&] { return (result = poll()) != PATCH_RESULT_RUNNING; }, limit,
                         std::chrono::milliseconds(2));
  return result;
}

class PublisherFixture : public ::testing::Test {
 protected:
  // The client joins prefix, underscore and repository word, so the repository names below must be
  // this prefix followed by _game and _boot.
  static constexpr const char* kPrefix = "zavidazo_vuzozov";
  static constexpr const char* kGameRepository = "zavidazo_vuzozov_game";
  static constexpr const char* kBootRepository = "zavidazo_vuzozov_boot";

  // Writes the data folder and starts the publisher; then the patch client against it.
  void StartPublisher(const std::vector<PatchSpec>& patches, bool checkBootPrograms = false) {
    std::string list;
    for (std::size_t i = 0; i < patches.size(); ++i) {
      const auto& p = patches[i];
      testsupport::WriteText(m_data / p.relativePath, PatchBytes(p.size, i + 1));
      list += p.repository + "\t" + p.version + "\t" + p.relativePath + "\t" +
              std::to_string(p.blockSize) + "\n";
    }
    testsupport::WriteText(m_data / "patches.list", list);
    tools::PublisherProcessOptions options;
    options.program = ORVYN_PUBLISHER_PROGRAM;
    options.dataFolder = m_data.Root();
    if (checkBootPrograms) {
      const char* names[] = {"orvynboot.exe",       "orvynboot64.exe",  "orvynlauncher.exe",
                             "orvynlauncher64.exe", "orvynupdater.exe", "orvynupdater64.exe"};
      // Sizes run from 100 to 105 bytes and fillers from 'a' to 'f', so no two programs are alike
      // and a mixed-up order of hashes shows.
      for (int i = 0; i < 6; ++i)
        testsupport::WriteText(m_programs / names[i],
                               std::string(100 + i, static_cast<char>('a' + i)));
      options.bootProgramsFolder = m_programs.Root();
      options.bootVersion = kBootVersion;
    }
    m_publisher = std::make_unique<tools::PublisherProcess>(options);
    std::string error;
    // A fatal failure here, reached from SetUp, keeps the test body from running.
    ASSERT_TRUE(m_publisher->Start(error)) << error;
  }

  void InitClient(const char* repositoryWord, const char* baseVersion, int expansions = 0) {
    PatchClient::SetSleeper(&m_sleeper);
    PatchClient::SetCertificateAuthorityFile(tools::TestCaCertificate());
    PatchClient::SetProgramFolder(Utf8String(m_programs.Root().c_str()));
    PatchClient::CreateContext();
    PatchClient::InitSocketLayer();
    PatchClient::SetTokenPort(m_publisher->HttpsPort());
    const std::string port = std::to_string(m_publisher->HttpsPort());
    const std::string downloads = m_user / "downloads";
    PatchClientSettings settings;
    // Position gives meaning: 1 is the repository word, 2 and 3 host and port, 4 the prefix, 5 the
    // base version, 6 the downloads folder, 7 the target folder filled in below, 8 the URL
    // segment.
    const char* fields[9] = {"x",         repositoryWord,    "127.0.0.1", port.c_str(), kPrefix,
                             baseVersion, downloads.c_str(), "",          "http"};
    m_target = m_user / "game";
    fields[7] = m_target.c_str();
    for (int i = 0; i < 9; ++i)
      settings.fields[i] = fields[i];
    // Two versions are ready; expansions says how many of them count, from 0 to 2.
    char versions[2][EXPANSION_VERSION_SLOT] = {"2013.01.01.0000.0001", "2014.02.02.0000.0002"};
    ASSERT_TRUE(PatchClient::Init(9, settings, expansions, versions));
  }

  void TearDown() override {
    PatchClient::ShutdownSocketLayer();
    PatchClient::Shutdown();
    PatchClient::SetTokenPort(0);
    PatchClient::SetGameSchemeHttp(0);
    PatchClient::SetGameVersionCheckPort(0);
    PatchClient::SetBootVersionCheckPort(0);
    PatchClient::SetWallClock(nullptr);
    GetPatchClientState().bootQuery = VersionCheckQuery{};
    GetPatchClientState().gameQuery = VersionCheckQuery{};
    GetPatchClientState().sessionId = Utf8String();
    if (m_publisher)
      m_publisher->Stop();
  }

  std::string DownloadsFolder() const { return m_user / "downloads"; }

  static constexpr const char* kBootVersion = "2012.05.05.0000.0000";
  TempFolder m_data;
  // Named as many a player's is: in Japanese, with a blank.
  TempFolder m_user{
      "\xE3\x83\xA6\xE3\x83\xBC\xE3\x82\xB6\xE3\x83\xBC "
      "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80"};
  TempFolder m_programs;
  std::string m_target;
  ShortSleeper m_sleeper;
  // Declared last and so destroyed first, while the folders it was given still exist.
  std::unique_ptr<tools::PublisherProcess> m_publisher;
};

}  // namespace orvyn::patch::testing
