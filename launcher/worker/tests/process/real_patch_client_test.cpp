// The worker's patch run through the real patch client against the local publisher: a patch
// downloaded and listed for the updater, and the error boxes of real failures as the player
// reads them (the worker's codes composed by the real message sheets).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "launcher/worker/tests/worker_fakes.h"
#include "patch/client/tests/process/publisher_fixture.h"
#include "platform/core/time_scale.h"
#include "sheets/messages/boot_messages.h"
#include "suite/messaging/error_box_text.h"
#include "suite/timeline/timeline.h"
#include "testsupport/scoped_env.h"
#include "testsupport/test_files.h"
#include "testsupport/utf8_path.h"
#include "updater/link/caller_link_records.h"

namespace orvyn::launcher {
namespace {

// The same string names the patch to the publisher, picks its file under m_data and selects the
// transfer that a download fault hits. The downloaded copy lies elsewhere: the client puts a
// further "patch" folder between "gamever" and the file name.
constexpr const char* kPatch = "gamever/D2013.06.01.0000.0000.patch";

// Holds one real patch client among fake peers, boxes, page and messenger. m_worker is the
// ready-made worker; a test may build others from the same members, as long as it points m_active
// at the one that is running.
class RealPatchRunTest : public patch::testing::PublisherFixture {
 protected:
  void SetUp() override {
    // Read once per process, before anything waits: a silent server is given up on in 3 s.
    m_timeScale.emplace(platform::kTimeScaleVariable, "10");
    StartPublisher({{kGameRepository, "2013.06.01.0000.0000", kPatch, 200000, 65536}}, true);
    // The port can be asked for only after StartPublisher, so the address is put into the
    // environment here and not earlier.
    const std::string publisher = "127.0.0.1:" + std::to_string(m_publisher->HttpsPort());
    m_publisherAddress.emplace("ORVYN_PUBLISHER", publisher);
    patch::PatchClient::SetSleeper(&m_sleeper);
    patch::PatchClient::SetCertificateAuthorityFile(tools::TestCaCertificate());
    patch::PatchClient::SetProgramFolder(foundation::Utf8String(m_programs.Root().c_str()));
    patch::PatchClient::CreateContext();
    patch::PatchClient::InitSocketLayer();

    // The game version is the base text, so the single published version counts as newer and the
    // check finds one patch. The boot version on disk is the same constant that is given to
    // VersionFiles below.
    m_install.Write("boot/orvynboot.ver", kBootVersion);
    m_install.Write("boot/orvynupdater64.exe", "updater");
    m_install.Write("game/orvyngame.ver", patch::BASE_VERSION_TEXT);
    m_install.Write("user/.keep", "");
    LauncherPaths& paths = m_context.Paths();
    paths.modulePath = ToUtf16(m_install / "boot/orvynlauncher64.exe");
    paths.userPath = ToUtf16(m_install / "user");
    paths.updaterSourcePath = ToUtf16(m_install / "boot/orvynupdater64.exe");
    paths.trialExecutable = ToUtf16(m_install / "trial/orvyn.exe");
    m_context.SetCommandLine({m_install / "boot/orvynlauncher64.exe", "//encoded"});
    patch::VersionFiles::Instance().SetBootVersion(kBootVersion);
    m_sheets.Load(1);
    // The stack is static and outlives a single test, so codes left by an earlier one must not
    // reach this test's boxes.
    foundation::ErrorCodeStack::Clear();
    // The updater takes each install request and reports it done at once.
    m_peers.updaterWindow = testing::UPDATER_WINDOW;
    // m_active is read when a message is sent, not when this lambda is installed, so the answer
    // goes to whichever worker is current. The signal is given inside the send itself; no second
    // thread plays the updater.
    m_peers.onSend = [this](const testing::PeerSend& send) {
      if (send.type == updater::UPDATER_LINK_GAME_VERSION)
        m_active->Signal();
    };
    // m_clock fills two places, so both follow the same manual time.
    const LauncherWorkerSeams seams{m_messenger, m_page,    m_boxes,    m_peers,
                                    m_processes, m_client,  m_priority, m_clock,
                                    m_clock,     m_context, m_links,    m_estimator};
    m_worker = std::make_unique<LauncherWorker>(seams);
    m_worker->SetLauncherWindow(testing::LAUNCHER_WINDOW);
    m_active = m_worker.get();
    CreateLauncherWorkerSettings();
  }

  // The worker goes first, while the publisher and the environment it ran with are still there;
  // the base fixture is torn down last.
  void TearDown() override {
    m_worker.reset();
    m_publisherAddress.reset();
    m_timeScale.reset();
    PublisherFixture::TearDown();
  }

  // What CreateLauncherWorker hands the patch client.
  void CreateLauncherWorkerSettings() { m_client.SetTokenPort(m_publisher->HttpsPort()); }

  // The box's text as the player reads it: the worker's codes composed by the real sheets.
  std::string BoxText(const testing::SentMessage& box) {
    foundation::ErrorCodeList codes(box.codes.begin(), box.codes.end());
    // The lock is held until the returned string has been built, because locals are destroyed only
    // after the return value is made.
    const auto lock = LockMessages();
    return suite::ComposeErrorBoxText(codes, box.textId, nullptr).CStr();
  }
  std::string RowText(int32_t row) {
    const auto lock = LockMessages();
    return sheets::BootMessages::Get()->GetErrorText(row).CStr();
  }

  testing::TempFolder m_install;
  testing::FakeMessenger m_messenger;
  testing::FakePage m_page;
  testing::FakeBoxes m_boxes;
  testing::FakePeers m_peers;
  testing::FakeProcesses m_processes;
  ProcessGamePatchClient m_client;
  testing::FakePriority m_priority;
  platform::ManualClock m_clock{100000, 1000000};
  LauncherContext m_context;
  PeerLinkState m_links;
  // Built from m_clock, which must therefore stay declared above it.
  ProgressEstimator m_estimator{m_clock};
  LauncherSheets m_sheets;
  std::unique_ptr<LauncherWorker> m_worker;
  LauncherWorker* m_active = nullptr;  // the one the updater's answer wakes
  std::optional<testsupport::ScopedEnv> m_timeScale;
  std::optional<testsupport::ScopedEnv> m_publisherAddress;
};

TEST_F(RealPatchRunTest, APublishedPatchIsDownloadedAndListedForTheUpdater) {
  const std::string timeline = m_install / "timeline.txt";
  {
    // The variable is set for the run alone; the block ends before the file is read back.
    const testsupport::ScopedEnv timelineFile(suite::TIMELINE_VARIABLE, timeline);
    EXPECT_EQ(m_worker->RunVersionCheckAndPatch(), WORKER_IDLE);
  }
  std::vector<std::string> events;
  for (const auto& event : suite::ReadTimeline(timeline))
    events.push_back(event.event + " " + event.details);
  // The whole list is compared, so a missing, repeated or reordered event fails as well as a wrong
  // size.
  EXPECT_EQ(events, (std::vector<std::string>{
                        "check-done patches=1",
                        "download-begin file=D2013.06.01.0000.0000.patch bytes=200000",
                        "download-end file=D2013.06.01.0000.0000.patch bytes=200000"}));
  EXPECT_TRUE(m_messenger.Boxes().empty()) << ::testing::PrintToString(
      m_messenger.Boxes().empty() ? std::vector<int>{} : m_messenger.Boxes()[0].codes);
  const std::string local =
      m_install / "user/downloads/orvynpatch/gamever/patch/D2013.06.01.0000.0000.patch";
  EXPECT_EQ(testsupport::ReadText(local), testsupport::ReadText(m_data / kPatch));
  // Comparing the complete file proves that the list has its version line and exactly one entry,
  // which names the version file to update and the local patch.
  EXPECT_EQ(m_install.Read("user/downloads/GamePatchInstall.list"),
            "patch_list_version=2\n\"ver_name=2013.06.01.0000.0000\" \"ver_file=" +
                (m_install / "game/orvyngame.ver") + "\" \"patch_file=" + local + "\"\n");
  EXPECT_EQ(m_peers.Types(), (std::vector<uint64_t>{10, 9}));
}

TEST_F(RealPatchRunTest, ErrorBoxesOfRealFailures) {
  // The scale is read once per process, so a value read before SetUp would stay. The unanswered
  // token case relies on 10: about 5 s plus 3 s pass before the client gives up, well inside the
  // 30 s delay.
  ASSERT_EQ(platform::TimeScale(), 10u);
  // box is the text id the worker sends, row the message the composed text must begin with. They
  // usually differ: the 503 case sends 11002, yet the player reads 11060.
  const struct {
    const char* name;
    std::function<void()> fault;
    int32_t box;
    int32_t row;  // the text the player reads
    LauncherWorkerState next;
  } cases[] = {
      {"a 503 with the server's error name",
       [this] { m_publisher->SetCheckFault(tools::CheckFault::ServerException); }, 11002, 11060,
       WORKER_SHOW_START_PAGE},
      {"a 410: the boot programs are out of date",
       [this] { m_publisher->SetCheckFault(tools::CheckFault::Gone); }, 11002, 11042,
       WORKER_RESTART_BOOT},
      {"the token request's connection reset", [this] { m_publisher->SetTokenReset(true); }, 11004,
       11071, WORKER_EXIT_REQUESTED},
      // Silent for longer than the client waits: libcurl counts the request's own bytes as speed
      // for its first 5 s, then gives up after the (scaled) low-speed time.
      {"the token request left unanswered",
       [this] { m_publisher->SetTokenDelay(std::chrono::seconds(30)); }, 11004, 11070,
       WORKER_EXIT_REQUESTED},
      {"a download whose file cannot be opened",
       [this] {
         // A folder where the downloaded file must be.
         std::filesystem::create_directories(testsupport::Utf8Path(
             m_install / "user/downloads/orvynpatch/gamever/patch/D2013.06.01.0000.0000.patch"));
       },
       11004, 11019, WORKER_EXIT_REQUESTED},
      {"a download whose folder cannot be made",
       [this] { m_install.Write("user/downloads/orvynpatch", "in the way"); }, 11004, 11017,
       WORKER_EXIT_REQUESTED},
      // The file's own transfer (not the token request) reset: no row of its own, the box's text.
      {"a connection reset during the download",
       [this] { m_publisher->SetDownloadFault(kPatch, tools::DownloadFault::Reset, 70000); }, 11004,
       11004, WORKER_EXIT_REQUESTED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.fault();
    // A new messenger for each case, so the count below covers this case's boxes alone.
    testing::FakeMessenger messenger;
    const LauncherWorkerSeams seams{messenger,   m_page,    m_boxes,    m_peers,
                                    m_processes, m_client,  m_priority, m_clock,
                                    m_clock,     m_context, m_links,    m_estimator};
    LauncherWorker worker(seams);
    worker.SetLauncherWindow(testing::LAUNCHER_WINDOW);
    // Without this the updater's answer would signal m_worker instead of the worker under test.
    m_active = &worker;
    EXPECT_EQ(worker.RunVersionCheckAndPatch(), c.next);
    const auto boxes = messenger.Boxes();
    // Stops the whole test when the count is wrong, since the next lines read the first box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].textId, c.box);
    const std::string text = BoxText(boxes[0]);
    // rfind from position 0 tests for a prefix, so further text may follow the row's message.
    EXPECT_EQ(text.rfind(RowText(c.row), 0), 0u)
        << text << "\ncodes: " << ::testing::PrintToString(boxes[0].codes);
    // Every fault is cleared, whichever one the case set, because all cases share one publisher
    // and one install folder.
    m_publisher->SetCheckFault(tools::CheckFault::None);
    m_publisher->SetTokenReset(false);
    m_publisher->SetTokenDelay(std::chrono::milliseconds(0));
    m_publisher->SetDownloadFault(kPatch, tools::DownloadFault::None);
    // Removes the obstacle of the two folder cases, be it a directory or a plain file, along with
    // anything a broken download left behind.
    std::filesystem::remove_all(testsupport::Utf8Path(m_install / "user/downloads/orvynpatch"));
    // The local worker is destroyed at the end of this pass, so the pointer must leave it first.
    m_active = m_worker.get();
  }
}

}  // namespace
}  // namespace orvyn::launcher
