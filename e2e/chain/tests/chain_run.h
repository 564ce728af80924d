#pragma once
// One run of the whole start chain in a sandbox: the suite installed by `cmake --install` into
// a folder of its own, the demo data generated there, the local publisher in this process with
// its pages signing in, accepting and pressing Play as the demo account "player", and a home of
// its own (the user folder, the registry store, the browser's caches, locks and the runtime
// folder). The chain's programs record the timeline; the stand-in game client records what it
// received and ends by itself.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/common/demo_data.h"
#include "e2e/common/game_client_record.h"
#include "e2e/common/patch_download.h"
#include "suite/timeline/timeline.h"
#include "testsupport/scoped_env.h"
#include "tools/publisher/publisher_server.h"
#include "tools/testserver/test_server.h"
#include "updater/harness/updater_run.h"

namespace orvyn::e2e {

namespace fs = std::filesystem;
using updater::harness::UpdaterProcess;
using updater::harness::UpdaterSandbox;

// A whole chain, every wait of its programs included, ends well within this.
inline constexpr uint32_t CHAIN_BOUND_MS = 240000;

// How the home's Documents folder is found: a folder, a link to a folder elsewhere (a synced
// folder, another disk), or not there at all (a fresh account, a minimal desktop).
enum class DocumentsFolder { Plain, Linked, Missing };

class ChainRun : public ::testing::Test {
 protected:
  // dataSize: a size of tools/demodata/generate ("test" or "kill").
  explicit ChainRun(std::string dataSize = "test",
                    DocumentsFolder documents = DocumentsFolder::Plain)
      : m_dataSize(std::move(dataSize)), m_documents(documents) {}

  void SetUp() override;
  void TearDown() override;

  std::string Root() const { return m_sandbox.Root(); }
  std::string Install() const { return Root() + "/install"; }
  std::string Boot() const { return Install() + "/boot"; }
  std::string Game() const { return Install() + "/game"; }
  std::string Data() const { return Root() + "/data"; }
  std::string Expected() const { return Root() + "/expected"; }
  std::string Home() const { return Root() + "/home"; }
  // Where a linked Documents folder leads.
  std::string LinkedDocuments() const { return Root() + "/synced/Documents"; }
  // The user folder the programs find below the home's Documents folder.
  std::string UserFolder() const { return Home() + "/Documents/My Games/HALCYON - Tidewake"; }
  std::string Downloads() const { return UserFolder() + "/downloads"; }
  // Where a downloaded patch lies: downloads/orvynpatch/<URL folder>/patch/<file>.
  std::string DownloadedPatch(const std::string& relative) const {
    return e2e::DownloadedPatch(Downloads(), relative);
  }
  std::string TimelinePath() const { return Root() + "/timeline.txt"; }
  std::string ClientRecordPath() const { return Root() + "/gameclient.txt"; }

  tools::PublisherServer& Publisher() { return *m_publisher; }
  // The boot program as the player starts it; the process stays where the answer says until the
  // test ends.
  UpdaterProcess& StartBoot();

  std::vector<suite::TimelineEvent> Timeline() const { return suite::ReadTimeline(TimelinePath()); }
  // The first event of the program named so from `from` on (an index into the timeline) that the
  // predicate accepts, once it is there within the bound.
  std::optional<suite::TimelineEvent> WaitForEvent(
      const std::string& program, const std::string& event, uint32_t boundMs, size_t from = 0,
      const std::function<bool(const suite::TimelineEvent&)>& accept = {});

  // The processes whose program lies below the sandbox (installed programs and the updater copy
  // in the user folder), whoever started them.
  std::vector<pid_t> ChainProcesses() const;
  // The chain's process whose program's file name begins so ("orvynlauncher" finds either of
  // the launcher's names), if one runs.
  std::optional<pid_t> FindProcess(const std::string& namePrefix) const;
  void KillChain() const;
  bool WaitUntilChainEnded(uint32_t boundMs) const;
  // Collects every program of the chain that has ended (each comes to this process, which adopts
  // the orphans of the programs it starts) and notes how it ended.
  void ReapChain() const;
  // How each program of the chain ended so far, in order: "<name>[<pid>] exit <code>" or
  // "... signal <number>", with the moment it was seen on the timeline's clock.
  struct EndedProgram {
    int64_t wallMs;
    std::string name;
    pid_t pid;
    int status;  // as waitpid gives it
  };
  const std::vector<EndedProgram>& EndedPrograms() const { return m_ended; }

  // The game client's record once a game client has written it whole; none when the chain ended
  // without one.
  std::optional<GameClientRecord> WaitForGameClient(uint32_t boundMs) const;

  // The bytes of a downloaded patch that its resume record counts as verified; 0 without one.
  static uint64_t VerifiedBytes(const std::string& patchPath) {
    return e2e::VerifiedBytes(patchPath);
  }
  // Holds the download of a published patch halfway (the server goes silent there) until verified
  // blocks of it are on the disk; false when none arrive within the bound.
  bool HoldDownloadHalfway(const std::string& patch);
  // Waits until the updater installs the game's first patch and writes its first data set.
  bool WaitUntilInstallingTheFirstGamePatch();
  void ScriptBoxes(const std::vector<std::string>& answers) { m_sandbox.ScriptBoxes(answers); }

  // The requests for one published patch file, in order.
  std::vector<tools::RecordedRequest> PatchRequests(const std::string& relative) const;
  // The first byte a request asked for ("Range: bytes=N-"); 0 without a range.
  static uint64_t RangeStart(const tools::RecordedRequest& request) {
    return e2e::RangeStart(request);
  }

  // Every file the patches describe is in place byte for byte, the version files are the new
  // ones, the launcher's file check passes over the game folder, no patch or list is left, and
  // the install holds nothing but what it held before and what the patches describe.
  void ExpectTheInstallIsComplete() const;
  // The client started from game/ with the game start's arguments.
  void ExpectTheGameStartedWithValidArguments(const GameClientRecord& record) const;

  std::vector<platform::DialogLogEntry> ShownBoxes() const { return m_sandbox.ShownBoxes(); }
  // What a failed run leaves in the test's output: the timeline, the boxes, the client's record.
  void ReportRun() const;

  static std::string ReadFile(const std::string& path) { return UpdaterSandbox::ReadFile(path); }
  // Runs a program to its end within the bound; its exit code, or -1.
  static int RunProgram(const std::vector<std::string>& argv, uint32_t boundMs);

 private:
  void SetEnvironment(const std::string& name, const std::string& value);
  void StartScreenshots();

  std::string m_dataSize;
  DocumentsFolder m_documents;
  // The install's files (relative paths) before the first run.
  std::vector<std::string> m_installedAtStart;
  UpdaterSandbox m_sandbox{1};
  std::unique_ptr<tools::PublisherServer> m_publisher;
  // A deque: each start's process stays where StartBoot said it is.
  std::deque<UpdaterProcess> m_runs;
  std::optional<UpdaterProcess> m_screenshots;
  std::vector<std::unique_ptr<testsupport::ScopedEnv>> m_environment;
  mutable std::vector<EndedProgram> m_ended;
};

}  // namespace orvyn::e2e
