/*
 * Exchanges copy-data frames with peer programs started for each test and checks the answers, the
 * refusals, the window search and the waiting times. A test waits for its peer's window before
 * sending to it, and opens an endpoint on its own window where frames have to come back. An answer
 * of 0 stands for a refused frame and an empty result for a failed send, so the tests tell the two
 * apart. Frame type 4 asks a serving peer how many frames it has counted, which shows whether
 * earlier ones were delivered.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/core/time_scale.h"
#include "platform/ipc/tests/copy_data_fixture.h"
#include "platform/ipc/tests/peer_process.h"
#include "platform/ui/message_loop.h"

namespace orvyn::platform {
namespace {

using SteadyClock = std::chrono::steady_clock;

long long MillisecondsSince(SteadyClock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
}

// The peer sends to m_home before it answers, and m_home belongs to the thread blocked in Send.
// The nested frame therefore has to be handled during that wait, or both sides would sit until a
// bound ends it.
TEST_F(CopyDataTest, AReplySentFromInsideThePeersHandlerArrivesWhileTheSendWaits) {
  Peer peer({"serve", std::to_string(CurrentProcessId())});
  const WindowHandle peerWindow = peer.WaitReady();
  ASSERT_NE(peerWindow, NULL_WINDOW);
  EXPECT_EQ(FindWindow("IpcTestPeer"), peerWindow);
  EXPECT_EQ(FindWindow("NoSuchClass"), NULL_WINDOW);
  m_endpoint = CopyDataEndpoint::Open(m_home, "IpcTestHome");
  ASSERT_NE(m_endpoint, nullptr);
  m_endpoint->AcceptOnlyProcess(peer.Pid());

  const auto start = SteadyClock::now();
  // The peer answers 1 + what this window answers to its nested send (4 * 10).
  EXPECT_EQ(Send(peerWindow, 2, nullptr, 0), 41);
  EXPECT_LT(MillisecondsSince(start), 1000);
  EXPECT_EQ(Send(peerWindow, 5, nullptr, 0), CurrentProcessId());  // the peer knows who sent
}

TEST_F(CopyDataTest, OnlyTheAcceptedProcessAndFittingSizesReachTheWindow) {
  Peer peer({"serve", std::to_string(CurrentProcessId())});
  const WindowHandle peerWindow = peer.WaitReady();
  ASSERT_NE(peerWindow, NULL_WINDOW);

  // Another process, naming no window as the sender, or the receiver's own.
  const std::string window = std::to_string(peerWindow);
  // The intruder's frame has the type and size that are accepted further down, so its process is
  // what gets it refused, whichever window it names as the sender.
  for (const std::string& named : {std::string("0"), window}) {
    Peer intruder({"send", window, "1", "8", named});
    EXPECT_EQ(intruder.ReadLine(), "result 0") << named;
  }

  const uint32_t numbers[3] = {20, 22, 0};
  struct Refused {
    uint64_t type;
    uint32_t size;
    const char* why;
  };
  const Refused refused[] = {
      {1, 7, "too short for the type"},
      {1, 12, "too long"},
      {2, 4, "a type that takes no record"},
      {99, kDefaultFrameMaximum + 1, "beyond what a type without a rule takes"}};
  std::string big(kDefaultFrameMaximum + 1, 'x');
  for (const Refused& r : refused)
    EXPECT_EQ(
        Send(peerWindow, r.type,
             r.size > sizeof numbers ? static_cast<const void*>(big.data()) : numbers, r.size),
        0)
        << r.why;
  EXPECT_EQ(Send(peerWindow, 4, nullptr, 0), 0);  // none of them was delivered
  // 20 + 22 = 42. The count then goes from 0 to 1, so the type 4 question asked before is not
  // counted itself.
  EXPECT_EQ(Send(peerWindow, 1, numbers, 8), 42);
  EXPECT_EQ(Send(peerWindow, 4, nullptr, 0), 1);
}

TEST_F(CopyDataTest, AWindowOfTheClassInAnotherProcessIsPassedOverWhenTheOwnerIsNamed) {
  Peer own({"serve", "0"});
  const WindowHandle ownWindow = own.WaitReady();
  ASSERT_NE(ownWindow, NULL_WINDOW);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the other one is newer
  Peer other({"serve", "0"});
  const WindowHandle otherWindow = other.WaitReady();
  ASSERT_NE(otherWindow, NULL_WINDOW);
  // Without an owner the newer window wins; the predicate then has to lead the search past it to
  // the older one, and one that accepts nobody ends in NULL_WINDOW.
  EXPECT_EQ(FindWindow("IpcTestPeer"), otherWindow);
  const pid_t ownPid = own.Pid();
  EXPECT_EQ(FindWindow("IpcTestPeer", [&](pid_t process) { return process == ownPid; }), ownWindow);
  EXPECT_EQ(FindWindow("IpcTestPeer", [](pid_t) { return false; }), NULL_WINDOW);
}

TEST_F(CopyDataTest, ATypeOpenToAnyProcessPassesTheAcceptRule) {
  m_endpoint = CopyDataEndpoint::Open(m_home, "IpcTestHome");
  ASSERT_NE(m_endpoint, nullptr);
  m_endpoint->AcceptOnlyProcess(1);
  // The size rule is in place before the first send, so that refusal comes from the process rule
  // alone. The second send differs just in type 3 being opened to any process.
  m_endpoint->SetFrameRule(3, FrameRule::Exact(4));
  Peer refused({"send", std::to_string(m_home), "3", "4"});
  EXPECT_EQ(refused.ReadLineServing(), "result 0");
  m_endpoint->AcceptFromAnyProcess(3);
  Peer heard({"send", std::to_string(m_home), "3", "4"});
  // Four bytes of 1 read as 0x01010101 = 16843009, and ten times that, 168430090, still fits the
  // window procedure's 32-bit arithmetic.
  EXPECT_EQ(heard.ReadLineServing(), "result " + std::to_string(0x01010101ll * 10));
}

TEST_F(CopyDataTest, AGonePeerFailsAtOnceAndIsNoLongerFound) {
  Peer peer({"serve", "0"});
  const WindowHandle peerWindow = peer.WaitReady();
  ASSERT_NE(peerWindow, NULL_WINDOW);
  peer.Kill();
  const auto start = SteadyClock::now();
  // Empty rather than 0: nobody is left to refuse the frame.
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
  EXPECT_TRUE(IsWindowGone(0x7FFFFFF0u));  // never was
}

TEST_F(CopyDataTest, APeerWhoseWindowThreadNeverServesIsGivenUpAfterTheBound) {
  Peer peer({"stuck", "0"});
  const WindowHandle peerWindow = peer.WaitReady();
  ASSERT_NE(peerWindow, NULL_WINDOW);
  const auto start = SteadyClock::now();
  // Calls SendCopyData directly to set a bound of 300 ms. The lower limit of 290 shows that the
  // send really waited, with 10 ms of slack for timer rounding.
  EXPECT_EQ(SendCopyData(peerWindow, 0, CopyDataStruct{4, 0, nullptr}, 300), std::nullopt);
  const long long elapsed = MillisecondsSince(start);
  EXPECT_GE(elapsed, 290);
  EXPECT_LT(elapsed, 2000);
}

TEST_F(CopyDataTest, APeerKilledWhileHandlingFailsTheWaitingSend) {
  Peer peer({"stuck", "0"});
  const WindowHandle peerWindow = peer.WaitReady();
  ASSERT_NE(peerWindow, NULL_WINDOW);
  const auto start = SteadyClock::now();
  // The 100 ms delay lets the send start waiting before its receiver dies. The bound is far too
  // long to explain a return within two seconds, so the kill has to end the wait.
  std::thread killer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    peer.Kill();
  });
  EXPECT_EQ(SendCopyData(peerWindow, 0, CopyDataStruct{4, 0, nullptr}, kWaitForever - 1),
            std::nullopt);
  // The thread uses peer by reference and must be joined before either is destroyed. A check that
  // returned early above this would destroy a joinable thread, which terminates the program.
  killer.join();
  EXPECT_LT(MillisecondsSince(start), 2000);
}

TEST_F(CopyDataTest, TheTimeScaleShortensAWholeProcesssWaits) {
  std::string line;
  {
    // The variable is set just while the peer starts and runs, so this process's later waits do
    // not see it.
    testsupport::ScopedEnv scale(kTimeScaleVariable, "100");
    Peer peer({"clock"});
    line = peer.ReadLine();
  }
  unsigned ticks = 0;
  unsigned long long micro = 0;
  long long realMs = -1;
  ASSERT_EQ(std::sscanf(line.c_str(), "ticks %u micro %llu real %lld", &ticks, &micro, &realMs), 3)
      << line;
  // Ten seconds on its clocks, a tenth of a second of real time: however late a busy machine
  // wakes it, far less than the ten seconds the sleep would last unscaled. The tick moves in the
  // system's steps, each a hundred times as long here.
  EXPECT_GE(micro, 10'000'000u);
  // Allows one scaled tick step of lag: with a step of 16 ms, a reading of 8400 would still pass.
  EXPECT_GE(ticks + kSystemTickStepMs * 100, 10000u);
  EXPECT_LT(realMs, 10000);
}

}  // namespace
}  // namespace orvyn::platform
