#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/time_scale.h"
#include "platform/ipc/copy_data_endpoint.h"
#include "platform/ipc/runtime_directory.h"
#include "platform/ipc/send_copy_data.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/window.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"

extern char** environ;

namespace orvyn::platform {
namespace {

using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// How long a peer's next line is waited for: it comes as soon as the peer has started and done its
// part, which a busy machine may delay by seconds.
constexpr uint32_t kPeerLineBoundMs = 30000;

// One run of the peer program; killed and reaped when it goes out of scope.
class Peer {
 public:
  explicit Peer(const std::vector<std::string>& arguments) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> all = {ORVYN_IPC_TEST_PEER};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& a : all) {
      argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
      m_pid = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    m_out = out[0];
  }
  ~Peer() {
    Kill();
    ::close(m_out);
  }
  void Kill() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
      m_pid = 0;
    }
  }
  // Asks it to end (SIGTERM) and waits for it.
  void Terminate() {
    if (m_pid > 0) {
      ::kill(m_pid, SIGTERM);
      ::waitpid(m_pid, nullptr, 0);
      m_pid = 0;
    }
  }
  pid_t Pid() const { return m_pid; }

  // The next line it prints, waited for at most kPeerLineBoundMs, or until it ends.
  std::string ReadLine() {
    std::string line;
    const auto start = Clock::now();
    while (MillisecondsSince(start) < kPeerLineBoundMs) {
      pollfd fd{m_out, POLLIN, 0};
      if (::poll(&fd, 1, 100) <= 0) {
        continue;
      }
      char c = 0;
      if (::read(m_out, &c, 1) != 1) {
        break;
      }
      if (c == '\n') {
        return line;
      }
      line += c;
    }
    return line;
  }

  // The next line while this thread serves its own windows (a send from the peer to one of
  // them is answered meanwhile), waited for at most kPeerLineBoundMs.
  std::string ReadLineServing() {
    std::string line;
    bool ended = false;
    WaitWhileServing(
        [&] {
          pollfd fd{m_out, POLLIN, 0};
          char c = 0;
          while (!ended && ::poll(&fd, 1, 0) > 0 && ::read(m_out, &c, 1) == 1) {
            ended = c == '\n';
            if (!ended) {
              line += c;
            }
          }
          return ended;
        },
        kPeerLineBoundMs);
    return line;
  }

  WindowHandle WaitReady() {
    const std::string line = ReadLine();
    return line.rfind("ready ", 0) == 0 ? static_cast<WindowHandle>(std::stoul(line.substr(6)))
                                        : NULL_WINDOW;
  }

 private:
  pid_t m_pid = 0;
  int m_out = -1;
};

class CopyDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = RegisterWindowClass({"IpcTestHome", HomeProcedure});
    ASSERT_TRUE(registered);
    WindowCreation creation;
    creation.className = "IpcTestHome";
    creation.parent = HWND_MESSAGE;
    m_home = CreateWindow(creation);
    ASSERT_NE(m_home, NULL_WINDOW);
  }
  void TearDown() override {
    m_endpoint.reset();
    DestroyWindow(m_home);
  }

  static LResult HomeProcedure(WindowHandle w, uint32_t m, WParam wp, LParam lp) {
    if (m == WM_COPYDATA) {
      const auto* data = reinterpret_cast<const CopyDataStruct*>(lp);
      uint32_t value = 0;
      if (data->dwData == 3 && data->cbData == sizeof value) {
        std::memcpy(&value, data->lpData, sizeof value);
        return value * 10;
      }
      return 0;
    }
    return DefWindowProc(w, m, wp, lp);
  }

  static std::optional<int64_t> Send(WindowHandle to, uint64_t type, const void* bytes,
                                     uint32_t size, WParam wParam = 0) {
    return SendCopyData(to, wParam, CopyDataStruct{type, size, bytes});
  }

  testsupport::TempFolder m_temp{"orvyn-ipc"};
  std::string m_folder = m_temp.Root();
  testsupport::ScopedEnv m_runtimeDir{kRuntimeDirectoryVariable, m_folder};
  WindowHandle m_home = NULL_WINDOW;
  std::unique_ptr<CopyDataEndpoint> m_endpoint;
};

TEST_F(CopyDataTest, AReplySentFromInsideThePeersHandlerArrivesWhileTheSendWaits) {
  Peer peer({"serve", std::to_string(::getpid())});
  const WindowHandle peerWindow = peer.WaitReady();
  ASSERT_NE(peerWindow, NULL_WINDOW);
  EXPECT_EQ(FindWindow("IpcTestPeer"), peerWindow);
  EXPECT_EQ(FindWindow("NoSuchClass"), NULL_WINDOW);
  m_endpoint = CopyDataEndpoint::Open(m_home, "IpcTestHome");
  ASSERT_NE(m_endpoint, nullptr);
  m_endpoint->AcceptOnlyProcess(peer.Pid());

  const auto start = Clock::now();
  // The peer answers 1 + what this window answers to its nested send (4 * 10).
  EXPECT_EQ(Send(peerWindow, 2, nullptr, 0, m_home), 41);
  EXPECT_LT(MillisecondsSince(start), 1000);
  EXPECT_EQ(Send(peerWindow, 5, nullptr, 0), ::getpid());  // the peer knows who sent
}

TEST_F(CopyDataTest, OnlyTheAcceptedProcessAndFittingSizesReachTheWindow) {
  Peer peer({"serve", std::to_string(::getpid())});
  const WindowHandle peerWindow = peer.WaitReady();
  ASSERT_NE(peerWindow, NULL_WINDOW);

  Peer intruder({"send", std::to_string(peerWindow), "1", "8"});
  EXPECT_EQ(intruder.ReadLine(), "result 0");

  const uint32_t numbers[3] = {20, 22, 0};
  EXPECT_EQ(Send(peerWindow, 1, numbers, 7), 0);   // too short for the type
  EXPECT_EQ(Send(peerWindow, 1, numbers, 12), 0);  // too long
  EXPECT_EQ(Send(peerWindow, 2, numbers, 4), 0);   // a type that takes no record
  EXPECT_EQ(Send(peerWindow, 99, numbers, kDefaultFrameMaximum + 1), 0);
  EXPECT_EQ(Send(peerWindow, 4, nullptr, 0), 0);  // none of them was delivered
  EXPECT_EQ(Send(peerWindow, 1, numbers, 8), 42);
  EXPECT_EQ(Send(peerWindow, 4, nullptr, 0), 1);
}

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

TEST_F(CopyDataTest, AWindowOfTheClassInAnotherProcessIsPassedOverWhenTheOwnerIsNamed) {
  Peer own({"serve", "0"});
  const WindowHandle ownWindow = own.WaitReady();
  ASSERT_NE(ownWindow, NULL_WINDOW);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the other one is newer
  Peer other({"serve", "0"});
  const WindowHandle otherWindow = other.WaitReady();
  ASSERT_NE(otherWindow, NULL_WINDOW);
  EXPECT_EQ(FindWindow("IpcTestPeer"), otherWindow);
  const pid_t ownPid = own.Pid();
  EXPECT_EQ(FindWindow("IpcTestPeer", [&](pid_t process) { return process == ownPid; }), ownWindow);
  EXPECT_EQ(FindWindow("IpcTestPeer", [](pid_t) { return false; }), NULL_WINDOW);
}

TEST_F(CopyDataTest, ATypeOpenToAnyProcessPassesTheAcceptRule) {
  m_endpoint = CopyDataEndpoint::Open(m_home, "IpcTestHome");
  ASSERT_NE(m_endpoint, nullptr);
  m_endpoint->AcceptOnlyProcess(1);
  m_endpoint->SetFrameRule(3, FrameRule::Exact(4));
  Peer refused({"send", std::to_string(m_home), "3", "4"});
  EXPECT_EQ(refused.ReadLineServing(), "result 0");
  m_endpoint->AcceptFromAnyProcess(3);
  Peer heard({"send", std::to_string(m_home), "3", "4"});
  EXPECT_EQ(heard.ReadLineServing(), "result " + std::to_string(0x01010101ll * 10));
}

TEST_F(CopyDataTest, AGonePeerFailsAtOnceAndIsNoLongerFound) {
  Peer peer({"serve", "0"});
  const WindowHandle peerWindow = peer.WaitReady();
  ASSERT_NE(peerWindow, NULL_WINDOW);
  peer.Kill();
  const auto start = Clock::now();
  EXPECT_EQ(Send(peerWindow, 4, nullptr, 0), std::nullopt);
  EXPECT_LT(MillisecondsSince(start), 1000);          // no wait for a bound
  EXPECT_EQ(FindWindow("IpcTestPeer"), NULL_WINDOW);  // its entries are still there

  Peer successor({"serve", "0"});
  const WindowHandle live = successor.WaitReady();
  ASSERT_NE(live, NULL_WINDOW);
  EXPECT_EQ(FindWindow("IpcTestPeer"), live);
}

TEST_F(CopyDataTest, AWindowsProcessIsTheOneThatListensForIt) {
  Peer peer({"serve", "0"});
  const WindowHandle peerWindow = peer.WaitReady();
  ASSERT_NE(peerWindow, NULL_WINDOW);
  EXPECT_EQ(GetWindowProcessId(peerWindow), peer.Pid());
  EXPECT_FALSE(IsWindowGone(peerWindow));
  // The probes are no frames: the peer has handled none.
  EXPECT_EQ(Send(peerWindow, 4, nullptr, 0), 0);
  peer.Kill();
  // Its entries are left behind.
  EXPECT_EQ(GetWindowProcessId(peerWindow), std::nullopt);
  EXPECT_TRUE(IsWindowGone(peerWindow));
  EXPECT_EQ(GetWindowProcessId(NULL_WINDOW), std::nullopt);
  EXPECT_TRUE(IsWindowGone(NULL_WINDOW));
  EXPECT_TRUE(IsWindowGone(peerWindow + 1));  // never was
}

TEST_F(CopyDataTest, APeerWhoseWindowThreadNeverServesIsGivenUpAfterTheBound) {
  Peer peer({"stuck", "0"});
  const WindowHandle peerWindow = peer.WaitReady();
  ASSERT_NE(peerWindow, NULL_WINDOW);
  const auto start = Clock::now();
  EXPECT_EQ(SendCopyData(peerWindow, 0, CopyDataStruct{4, 0, nullptr}, 300), std::nullopt);
  const long long elapsed = MillisecondsSince(start);
  EXPECT_GE(elapsed, 290);
  EXPECT_LT(elapsed, 2000);
}

TEST_F(CopyDataTest, APeerKilledWhileHandlingFailsTheWaitingSend) {
  Peer peer({"stuck", "0"});
  const WindowHandle peerWindow = peer.WaitReady();
  ASSERT_NE(peerWindow, NULL_WINDOW);
  const auto start = Clock::now();
  std::thread killer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    peer.Kill();
  });
  EXPECT_EQ(SendCopyData(peerWindow, 0, CopyDataStruct{4, 0, nullptr}, kWaitForever - 1),
            std::nullopt);
  killer.join();
  EXPECT_LT(MillisecondsSince(start), 2000);
}

TEST_F(CopyDataTest, TheTimeScaleShortensAWholeProcesssWaits) {
  ::setenv(kTimeScaleVariable, "100", 1);
  Peer peer({"clock"});
  const std::string line = peer.ReadLine();
  ::unsetenv(kTimeScaleVariable);
  unsigned ticks = 0;
  long long realMs = -1;
  ASSERT_EQ(std::sscanf(line.c_str(), "ticks %u real %lld", &ticks, &realMs), 2) << line;
  // Ten seconds on its clock, a tenth of a second of real time: however late a busy machine
  // wakes it, far less than the ten seconds the sleep would last unscaled.
  EXPECT_GE(ticks, 10000u);
  EXPECT_LT(realMs, 10000);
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
