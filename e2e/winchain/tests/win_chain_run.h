#pragma once
// One run of the whole Windows start chain under Wine: the Windows build installed by `cmake
// --install` into a sandbox of its own, with the scripted launcher in the boot folder under the
// launcher's names where the build has it, the demo data generated there, and the Linux publisher
// program with its pages acting on their own as the demo account "player". The user folder is the
// sandbox's, named on the boot program's command line as a player's shortcut names it. The chain's
// programs record the timeline; the Windows game client records what it received and ends by
// itself.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/common/demo_data.h"
#include "e2e/common/game_client_record.h"
#include "e2e/common/patch_download.h"
#include "platform/core/environment.h"
#include "platform/dialogs/dialog_log.h"
#include "suite/timeline/timeline.h"
#include "testsupport/scoped_env.h"
#include "testsupport/started_program.h"
#include "testsupport/temp_folder.h"
#include "testsupport/utf8_path.h"
#include "tools/publisher/publisher_process.h"
#include "tools/testserver/test_server.h"
#include "updater/harness/updater_run.h"

namespace orvyn::e2e {

namespace fs = std::filesystem;
using updater::harness::UpdaterProcess;
using updater::harness::UpdaterSandbox;

// A whole chain under Wine, every wait of its programs included, ends well within this.
inline constexpr uint32_t CHAIN_BOUND_MS = 300000;

class WinChainRun : public ::testing::Test {
 protected:
  // dataSize: a size of tools/demodata/generate ("test" or "kill").
  explicit WinChainRun(std::string dataSize = "test") : m_dataSize(std::move(dataSize)) {}

  void SetUp() override;
  void TearDown() override;

  // Whether the build has the launcher whose page a stand-in plays: without it the chain ends at
  // the launcher's start, where Wine cannot show the real launcher's page.
  static bool HasScriptedLauncher();

  std::string Root() const { return m_sandbox.Root(); }
  std::string Install() const { return Root() + "/install"; }
  std::string Boot() const { return Install() + "/boot"; }
  std::string Game() const { return Install() + "/game"; }
  // The publisher's data and what the install holds once every patch is in: beside the sandbox,
  // so that nothing the chain looks for in the sandbox is found there.
  std::string Data() const { return m_staging + "/data"; }
  std::string Expected() const { return m_staging + "/expected"; }
  std::string UserFolder() const { return m_sandbox.UserFolder(); }
  std::string Downloads() const { return m_sandbox.Downloads(); }
  // Where a downloaded patch lies: downloads/orvynpatch/<URL folder>/patch/<file>.
  std::string DownloadedPatch(const std::string& relative) const {
    return e2e::DownloadedPatch(Downloads(), relative);
  }
  std::string TimelinePath() const { return Root() + "/timeline.txt"; }
  std::string ClientRecordPath() const { return Root() + "/gameclient.txt"; }
  // The boot program the player starts: the 32-bit one where this machine runs 32-bit programs and
  // the install has it, else the 64-bit one.
  const std::string& BootProgramName() const { return m_bootProgram; }

  tools::PublisherProcess& Publisher() { return *m_publisher; }
  // (Re)starts the publisher program, its pages accepting or declining the expansions' licences.
  void StartPublisher(bool declineLicences);
  // The boot program as the player starts it; the process stays where the answer says until the
  // test ends.
  UpdaterProcess& StartBoot();

  std::vector<suite::TimelineEvent> Timeline() const { return suite::ReadTimeline(TimelinePath()); }
  // The first event of the program named so from `from` on (an index into the timeline) that the
  // predicate accepts, once it is there within the bound; none when the chain ended without it.
  std::optional<suite::TimelineEvent> WaitForEvent(
      const std::string& program, const std::string& event, uint32_t boundMs, size_t from = 0,
      const std::function<bool(const suite::TimelineEvent&)>& accept = {}) const;

  // The processes whose program lies below the sandbox (installed programs and the updater copy in
  // the user folder), whoever started them.
  std::vector<uint32_t> ChainProcesses() const;
  // The chain's process whose program's file name begins so ("orvynlauncher" finds either of the
  // launcher's names), if one runs.
  std::optional<uint32_t> FindProcess(const std::string& namePrefix) const;
  static void KillProcess(uint32_t process);
  void KillChain() const;
  bool WaitUntilChainEnded(uint32_t boundMs) const;

  // The game client's record once a game client has written it whole; none when the chain ended
  // without one or showed a box.
  std::optional<GameClientRecord> WaitForGameClient(uint32_t boundMs) const;

  // The bytes of a downloaded patch that its resume record counts as verified; 0 without one.
  static uint64_t VerifiedBytes(const std::string& patchPath) {
    return e2e::VerifiedBytes(patchPath);
  }
  // Holds the download of a published patch halfway (the server goes silent there) until verified
  // blocks of it are on the disk; false when none arrive within the bound.
  bool HoldDownloadHalfway(const std::string& patch);

  // The requests for one published patch file, in order.
  std::vector<tools::RecordedRequest> PatchRequests(const std::string& relative);
  // The first byte a request asked for ("Range: bytes=N-"); 0 without a range.
  static uint64_t RangeStart(const tools::RecordedRequest& request) {
    return e2e::RangeStart(request);
  }

  // Every file the patches describe is in place byte for byte, the version files are the new
  // ones, the launcher's file check passes over the game folder, no patch or list is left, and the
  // install holds nothing but what it held before and what the patches describe.
  void ExpectTheInstallIsComplete() const;
  // The client started from game/ with the game start's arguments.
  void ExpectTheGameStartedWithValidArguments(const GameClientRecord& record) const;

  void ScriptBoxes(const std::vector<std::string>& answers) { m_sandbox.ScriptBoxes(answers); }
  std::vector<platform::DialogLogEntry> ShownBoxes() const { return m_sandbox.ShownBoxes(); }
  // What a failed run leaves in the test's output: the timeline, the boxes, the client's record.
  void ReportRun() const;

  static std::string ReadFile(const std::string& path) { return UpdaterSandbox::ReadFile(path); }
  // Runs a program (a Linux one too) to its end within the bound; its exit code, or -1.
  static int RunProgram(const std::vector<std::string>& argv, uint32_t boundMs);

 private:
  void SetEnvironment(const std::string& name, const std::string& value);
  void InstallTheSuite();
  void StartScreenshots();
  void StopScreenshots();

  std::string m_dataSize;
  // The install and the user folder lie in the folder ORVYN_CHAIN_FOLDER names, where the code
  // page runs name one outside ASCII.
  UpdaterSandbox m_sandbox{
      1, platform::GetEnvironmentValue("ORVYN_CHAIN_FOLDER").value_or("orvyn-winchain")};
  testsupport::TempFolder m_stagingFolder{"orvyn-winchain-data"};
  std::string m_staging =
      testsupport::GenericUtf8Text(testsupport::Utf8Path(m_stagingFolder.Root()));
  std::string m_bootProgram = "orvynboot64.exe";
  // The install's files (relative paths) before the first run.
  std::vector<std::string> m_installedAtStart;
  std::unique_ptr<tools::PublisherProcess> m_publisher;
  // A deque: each start's process stays where StartBoot said it is.
  std::deque<UpdaterProcess> m_runs;
  std::unique_ptr<testsupport::StartedProgram> m_screenshots;
  std::vector<std::unique_ptr<testsupport::ScopedEnv>> m_environment;
};

}  // namespace orvyn::e2e
