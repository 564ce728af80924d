// A stop of the update, a close of the window or an exit of the launcher at any moment of the
// patch run ends the run at once: a download under way is cancelled within a poll, and nothing
// starts after it (no download, no install, no program).
#include <gtest/gtest.h>

#include <functional>

#include "launcher/worker/tests/worker_fakes.h"
#include "updater/link/caller_link_records.h"

namespace orvyn::launcher {
namespace {

using testing::Entry;
using testing::LAUNCHER_WINDOW;
using testing::UPDATER_WINDOW;

// Each value names the fake whose hook fires the end: the client's check, the updater search, the
// page's download title, the first progress message, or the send that asks for an install.
enum class Moment {
  VersionCheck,
  UpdaterStart,
  BeforeFirstDownload,
  MidDownload,
  BetweenInstallAndNextDownload,
  DuringInstall,
};
enum class End { Stop, Close, Exit };

// Searching backwards from position 0 can match only at index 0, so this is a prefix test. Titles
// of installs come through the same page call and must give false here.
bool IsDownloadTitle(const std::u16string& title) {
  return title.rfind(u"Downloading", 0) == 0;
}

class RunEndTest : public testing::WorkerFixture {
 protected:
  // The closing flag is not part of a worker, so it outlasts the one that saw it. Without this,
  // the last close case would leave the next test starting in a closing launcher.
  void TearDown() override { SetClosing(false); }
};

// Runs 6 moments by 3 ends, 18 runs in all, each with a new worker. A hook snapshots the counters
// and ends the run from inside a call of the worker; once the run has returned, the counters are
// compared with that snapshot.
TEST_F(RunEndTest, AStopACloseOrAnExitAtAnyMomentEndsTheRunAndStartsNothingAfterIt) {
  const struct {
    const char* name;
    Moment moment;
  } moments[] = {
      {"during the version check", Moment::VersionCheck},
      {"as the updater starts", Moment::UpdaterStart},
      {"before the first download", Moment::BeforeFirstDownload},
      {"during a download", Moment::MidDownload},
      {"between an install and the next download", Moment::BetweenInstallAndNextDownload},
      {"during an install", Moment::DuringInstall},
  };
  const struct {
    const char* name;
    End end;
    // The state the run must return: only the page's stop asks for a restart, while close and exit
    // leave the worker idle.
    LauncherWorkerState next;
  } ends[] = {
      {"the page's stop", End::Stop, WORKER_RESTART},
      {"the window's close", End::Close, WORKER_IDLE},
      {"the launcher's exit", End::Exit, WORKER_IDLE},
  };
  for (const auto& moment : moments) {
    for (const auto& end : ends) {
      SCOPED_TRACE(std::string(end.name) + " " + moment.name);
      SetClosing(false);
      testing::FakeMessenger messenger;
      testing::FakePage page;
      testing::FakePeers peers;
      testing::FakeProcesses processes;
      testing::FakePatchClient client;
      PeerLinkState links;
      client.result.patchList = {Entry("https://p.example/game/a/D1.patch", "2020.02.02", 300),
                                 Entry("https://p.example/game/a/D2.patch", "2020.03.03", 300)};
      // Each download takes three polls: running at 100 and 200 bytes, then finished at 300, which
      // matches the entry's size. The two running polls leave room for an end in the middle.
      client.eachDownload = {{3, 100}, {3, 200}, {5, 300}};
      // The fakes declared above are new for each run so that counts start at zero, and they are
      // declared before the worker so that they outlive it. The boxes, priority, clock, context
      // and estimator are the fixture's and are shared by all runs.
      LauncherWorker worker({messenger, page, m_boxes, peers, processes, client, m_priority,
                             m_clock, m_clock, m_context, links, m_estimator});
      worker.SetLauncherWindow(LAUNCHER_WINDOW);

      struct Counts {
        int downloads = 0;
        int polls = 0;
        int finished = 0;
        // Adds both ways of starting a process, so a start counts whichever way the worker takes.
        size_t programs = 0;
        size_t installs = 0;
      };
      const auto installs = [&] {
        size_t count = 0;
        for (uint64_t type : peers.Types())
          count += type == updater::UPDATER_LINK_GAME_VERSION ? 1 : 0;
        return count;
      };
      const auto counts = [&] {
        return Counts{client.downloads, client.pollCount, client.finished,
                      processes.shellStarts.size() + processes.commandLines.size(), installs()};
      };
      // Empty until the end has happened. It serves as the once-only guard in the hook and as the
      // proof that the wanted moment was reached.
      std::optional<Counts> atEnd;
      // What the window and the page do for each kind of end.
      const auto endNow = [&] {
        // Hooks can fire repeatedly, for example on each progress message, and only the first may
        // end the run. The snapshot is taken before the end is carried out, so whatever the stop
        // itself might start counts as started too late.
        if (atEnd)
          return;
        atEnd = counts();
        // Read once, before any stop or flag can change it, so that both checks of the close
        // branch act on the same answer.
        const bool installing = worker.GetActivity() == ACTIVITY_INSTALLING;
        switch (end.end) {
          case End::Stop:
            installing ? worker.StopInstall(false) : worker.StopDownload(false);
            break;
          case End::Close:
            if (installing)
              worker.StopInstall(false);
            SetClosing(true);
            if (!installing)
              worker.StopDownload(false);
            break;
          case End::Exit:
            worker.RequestExit();
            break;
        }
      };

      // The updater is found, installs each patch as soon as it is asked, and reports it done.
      peers.updaterWindow = UPDATER_WINDOW;
      // An install request is normally answered by a signal at once. For the end during an install
      // the signal is withheld, so the run has to return without ever hearing that the patch is
      // done.
      peers.onSend = [&](const testing::PeerSend& send) {
        if (send.type != updater::UPDATER_LINK_GAME_VERSION)
          return;
        if (moment.moment == Moment::DuringInstall)
          endNow();
        else
          worker.Signal();
      };
      int downloadTitles = 0;
      switch (moment.moment) {
        case Moment::VersionCheck:
          peers.updaterWindow = platform::NULL_WINDOW;
          client.onCheck = endNow;
          break;
        case Moment::UpdaterStart:
          // Started, and its window looked for.
          peers.updaterWindow = platform::NULL_WINDOW;
          processes.onShellExecute = [&] { peers.updaterWindow = UPDATER_WINDOW; };
          // The first searches find nothing, which makes the worker start the updater. The start
          // makes the window appear, and the next search ends the run before it returns the
          // handle.
          peers.onFind = [&] {
            if (peers.updaterWindow != platform::NULL_WINDOW)
              endNow();
          };
          break;
        case Moment::BeforeFirstDownload:
        case Moment::BetweenInstallAndNextDownload:
          page.onResumeVersion = [&](const std::u16string& title) {
            if (!IsDownloadTitle(title))
              return;
            ++downloadTitles;
            // The first download title comes before D1 is fetched. The second comes after D1 was
            // installed and before D2 is fetched, so the same hook serves both moments.
            if (downloadTitles == (moment.moment == Moment::BeforeFirstDownload ? 1 : 2))
              endNow();
          };
          break;
        case Moment::MidDownload:
          messenger.onSend = [&](const testing::SentMessage& sent) {
            if (sent.message == WM_LAUNCHER_DOWNLOAD_PROGRESS)
              endNow();
          };
          break;
        case Moment::DuringInstall:
          break;
      }

      EXPECT_EQ(worker.RunVersionCheckAndPatch(), end.next);
      // Must stay fatal and come before the comparisons, which dereference the snapshot.
      ASSERT_TRUE(atEnd.has_value()) << "the moment never came";
      const Counts after = counts();
      EXPECT_EQ(after.downloads, atEnd->downloads) << "a download started after the end";
      EXPECT_EQ(after.finished, atEnd->finished) << "a download ran to its end after the end";
      // A cancel takes up to two polls to show: the fake client answers the first with 3 (still
      // running) and the next with 6 (cancelled). A third poll would mean that the download had
      // carried on.
      EXPECT_LE(after.polls - atEnd->polls, 2) << "the download went on after the end";
      EXPECT_EQ(after.programs, atEnd->programs) << "a program started after the end";
      EXPECT_EQ(after.installs, atEnd->installs) << "an install was asked for after the end";
      EXPECT_TRUE(messenger.Boxes().empty());
    }
  }
}

// Crosses five ways of starting a program with three launcher states. Nothing is really started;
// the test counts what reaches the process fake.
TEST_F(RunEndTest, NoProgramStartsOnceTheLauncherIsClosingOrItsEndWasAskedFor) {
  // The fixture sets the path of the trial program but does not create the file. With the file
  // there, its absence cannot be the reason why nothing starts.
  m_root.Write("trial/orvyn.exe", "trial");
  const struct {
    const char* name;
    std::function<void(LauncherWorker&)> start;
  } starts[] = {
      {"the updater before the downloads", [](LauncherWorker& w) { w.StartUpdaterElevated(); }},
      {"the updater for an install", [](LauncherWorker& w) { w.StartUpdater(); }},
      {"the character-creation client", [](LauncherWorker& w) { w.StartGameWithCallerWindow(); }},
      {"the game", [](LauncherWorker& w) { w.StartGame(); }},
      {"the boot program", [](LauncherWorker& w) { w.RestartBoot(); }},
  };
  const struct {
    const char* name;
    std::function<void(LauncherWorker&)> end;
    bool starts;
  } ends[] = {
      {"running", [](LauncherWorker&) {}, true},
      {"closing", [](LauncherWorker&) { SetClosing(true); }, false},
      {"exit asked for", [](LauncherWorker& w) { w.RequestExit(); }, false},
  };
  for (const auto& start : starts) {
    for (const auto& end : ends) {
      SCOPED_TRACE(std::string(start.name) + " while " + end.name);
      SetClosing(false);
      testing::FakeMessenger messenger;
      testing::FakeProcesses processes;
      PeerLinkState links;
      // Only the messenger and the processes are new for each run, because the checks below look
      // at nothing else; the remaining fakes carry over their records.
      LauncherWorker worker({messenger, m_page, m_boxes, m_peers, processes, m_patchClient,
                             m_priority, m_clock, m_clock, m_context, links, m_estimator});
      worker.SetLauncherWindow(LAUNCHER_WINDOW);
      end.end(worker);
      start.start(worker);
      EXPECT_EQ(processes.shellStarts.size() + processes.commandLines.size(), end.starts ? 1u : 0u);
      EXPECT_TRUE(messenger.Boxes().empty());
    }
  }
}

}  // namespace
}  // namespace orvyn::launcher
