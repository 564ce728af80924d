#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "platform/core/clock.h"
#include "platform/ipc/tests/copy_data_fixture.h"
#include "platform/ipc/tests/peer_process.h"
#include "testsupport/test_files.h"

namespace orvyn::platform {
namespace {

size_t OpenDescriptors(pid_t process) {
  std::error_code error;
  const std::filesystem::directory_iterator entries("/proc/" + std::to_string(process) + "/fd",
                                                    error);
  return error ? 0 : static_cast<size_t>(std::distance(entries, {}));
}

// Another program of the user holds thousands of connections to the peer's window and floods it
// with frames it will refuse: the peer's own sends still go through, every one, and the peer
// keeps few descriptors.
TEST_F(CopyDataTest, AFloodFromAnotherProgramStarvesNeitherTheSenderNorTheDescriptors) {
  Peer peer({"serve", std::to_string(::getpid())});
  const WindowHandle peerWindow = peer.WaitReady();
  ASSERT_NE(peerWindow, NULL_WINDOW);
  Peer flooder({"flood", "4000", m_folder + "/flood.txt"});
  ASSERT_EQ(flooder.ReadLine(), "flooding");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let it open what it can

  const uint32_t numbers[2] = {20, 22};
  size_t mostDescriptors = 0;
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(Send(peerWindow, 1, numbers, 8), 42) << "send " << i;
    mostDescriptors = std::max(mostDescriptors, OpenDescriptors(peer.Pid()));
  }
  EXPECT_EQ(Send(peerWindow, 4, nullptr, 0), 200);  // each delivered once
  EXPECT_LT(mostDescriptors, 400u);
  flooder.Terminate();
  const std::string flood = testsupport::ReadText(m_folder + "/flood.txt");
  EXPECT_NE(flood.find("connections "), std::string::npos) << flood;
}

// A search that may be stuck in opening a FIFO of the runtime folder: such a FIFO is opened for
// writing every few seconds to let it go, so that a test ends either way.
WindowHandle SearchLettingFifosGo(const std::function<WindowHandle()>& search) {
  auto running = std::async(std::launch::async, search);
  while (running.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    for (const auto& entry : std::filesystem::directory_iterator(*WindowsDirectory())) {
      if (entry.is_fifo()) {
        ::close(::open(entry.path().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
      }
    }
  }
  return running.get();
}

// Another program leaves entries of the peer's class, newer than the peer's window, that are no
// window of the peer: a FIFO where a class entry belongs, windows whose listener never takes a
// connection, windows whose listener queues connections and never answers. A search among the
// processes the caller accepts passes over each at once and finds the peer.
TEST_F(CopyDataTest, EntriesOfThePeersClassThatAreNoWindowOfItsAreNotWaitedOn) {
  struct Case {
    const char* what;
    int full;
    int queuing;
  };
  const Case cases[] = {
      {"a FIFO alone", 0, 0},
      {"two that never accept", 2, 0},
      {"two that queue and never answer", 0, 2},
      {"all of them", 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testsupport::ScopedEnv ownFolder{kRuntimeDirectoryVariable, m_folder + "/" + c.what};
    Peer peer({"serve", "0"});
    const WindowHandle peerWindow = peer.WaitReady();
    ASSERT_NE(peerWindow, NULL_WINDOW);
    Peer squatter({"squat", "IpcTestPeer", std::to_string(c.full), std::to_string(c.queuing)});
    ASSERT_EQ(squatter.ReadLine(), "squatting");

    const pid_t peerPid = peer.Pid();
    const auto start = std::chrono::steady_clock::now();
    const WindowHandle found = SearchLettingFifosGo([&] {
      return FindWindow("IpcTestPeer", [&](pid_t process) { return process == peerPid; });
    });
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(found, peerWindow);
    EXPECT_LT(elapsed, std::chrono::milliseconds(1000));
    squatter.Kill();
    peer.Kill();
  }
}

// However many windows of the class another program opens, one search ends soon after its bound
// of 250 ms: candidates past it are not asked.
TEST_F(CopyDataTest, OneSearchEndsWithinItsBoundHoweverManyCandidatesThereAre) {
  Peer squatter({"squat", "IpcTestPeer", "0", "20"});
  ASSERT_EQ(squatter.ReadLine(), "squatting");
  ManualClock clock(1000);
  SetCurrentClock(&clock);
  int asked = 0;
  const WindowHandle found = SearchLettingFifosGo([&] {
    return FindWindow("IpcTestPeer", [&](pid_t) {
      ++asked;
      clock.AdvanceMs(100);  // each candidate's check takes a tenth of a second
      return false;
    });
  });
  SetCurrentClock(nullptr);
  EXPECT_EQ(found, NULL_WINDOW);
  EXPECT_EQ(asked, 3);
}

TEST_F(CopyDataTest, TheRuntimeFolderIsPrivate) {
  std::optional<std::string> windows = WindowsDirectory();
  ASSERT_TRUE(windows);
  struct stat info {};
  ASSERT_EQ(::stat(windows->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // A folder that others may open is taken back to 0700; a file in its place is refused.
  const std::string open = m_folder + "/open";
  ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
  ::chmod(open.c_str(), 0777);
  ::setenv(kRuntimeDirectoryVariable, open.c_str(), 1);
  ASSERT_TRUE(RuntimeDirectory());
  ASSERT_EQ(::stat(open.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  const std::string file = m_folder + "/file";
  ::close(::open(file.c_str(), O_CREAT | O_WRONLY, 0600));
  ::setenv(kRuntimeDirectoryVariable, file.c_str(), 1);
  EXPECT_FALSE(RuntimeDirectory());
}

}  // namespace
}  // namespace orvyn::platform
