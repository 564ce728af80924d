/*
 * Checks how a poller's set of sockets behaves while sockets join, leave and receive, using a
 * simulated network and a fake clock. The fixture installs both before a test body runs. Sockets
 * attach to a NetManager, each Update polls them and runs their callbacks, and the tests then
 * compare callback counts with the poller's entry, write, error and deferred counts.
 */
#include <gtest/gtest.h>

#include <vector>

#include "net/socket/net_manager.h"
#include "net/socket/socket.h"
#include "net/socket/socket_poller.h"
#include "net/socket/win_socket.h"
#include "platform/sockets/net_clock.h"
#include "platform/sockets/simulated_network.h"

namespace orvyn::net {
namespace {

class SimulatedPoller : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetSocketApi(&m_net); }
  // A test body's own sockets are destroyed before TearDown runs, so their closing calls still
  // reach m_net.
  void TearDown() override { platform::SetSocketApi(nullptr); }
  platform::FakeNetClock m_clock;
  platform::ScopedNetClock m_useClock{m_clock};
  platform::SimulatedNetwork m_net;
};

TEST_F(SimulatedPoller, EmptySetPollsNothing) {
  SocketPoller poller;
  EXPECT_EQ(poller.PollSockets(), 0);
  EXPECT_EQ(poller.AddSocket(platform::INVALID_SOCKET_HANDLE), nullptr);
  EXPECT_EQ(poller.RemoveSocket(1234), -1);
}

TEST_F(SimulatedPoller, SixtyFifthSocketIsRefused) {
  // Declared before the sockets so that it outlives them: a WinSocket keeps a pointer to the
  // manager's poller and uses it while closing.
  NetManager manager;
  std::vector<std::unique_ptr<Socket>> sockets;
  for (int i = 0; i < 64; ++i) {
    sockets.push_back(std::make_unique<Socket>(SOCKET_MODE_UDP));
    ASSERT_EQ(sockets.back()->Create(), 0);
    ASSERT_EQ(sockets.back()->AttachToNetManager(&manager), 0) << i;
  }
  Socket extra(SOCKET_MODE_UDP);
  ASSERT_EQ(extra.Create(), 0);
  EXPECT_EQ(extra.AttachToNetManager(&manager), -1);
  EXPECT_EQ(manager.GetPoller()->EntryCount(), 64u);
  // Room again once one leaves.
  sockets.front()->Close();
  EXPECT_EQ(extra.AttachToNetManager(&manager), 0);
}

TEST_F(SimulatedPoller, SocketRemovedDuringDispatchGetsNoFurtherCallback) {
  NetManager manager;
  Socket a(SOCKET_MODE_UDP), b(SOCKET_MODE_UDP), sender(SOCKET_MODE_UDP);
  for (Socket* s : {&a, &b, &sender})
    ASSERT_EQ(s->Create(), 0);
  ASSERT_EQ(a.Bind(6001), 0);
  ASSERT_EQ(b.Bind(6002), 0);
  int aCalls = 0, bCalls = 0;
  // Whichever socket is dispatched first closes the other.
  a.SetDatagramCallback([&](Socket*, const std::uint8_t*, int, const SocketAddress&) {
    ++aCalls;
    b.Close();
  });
  b.SetDatagramCallback([&](Socket*, const std::uint8_t*, int, const SocketAddress&) {
    ++bCalls;
    a.Close();
  });
  ASSERT_EQ(a.AttachToNetManager(&manager), 0);
  ASSERT_EQ(b.AttachToNetManager(&manager), 0);
  sender.SendTo("1", 1, Endpoint("127.0.0.1", 6001));
  sender.SendTo("2", 1, Endpoint("127.0.0.1", 6002));
  // Both sockets have a datagram waiting, but whichever callback runs first closes the other,
  // which leaves one handled socket, one call and one entry. The sender was never attached, so it
  // is not counted.
  EXPECT_EQ(manager.Update(), 1);
  EXPECT_EQ(aCalls + bCalls, 1);
  EXPECT_EQ(manager.GetPoller()->EntryCount(), 1u);
  EXPECT_EQ(manager.GetPoller()->DeferredCount(), 0u);  // flushed after the poll
}

TEST_F(SimulatedPoller, WatchKindsOtherThanWritabilityChangeNothing) {
  SocketSet set;
  ASSERT_NE(set.AddSocket(7), nullptr);
  EXPECT_EQ(set.AddSocket(7), nullptr);
  for (int kind : {0, 2}) {
    EXPECT_EQ(set.WatchHandle(7, kind), 0);
    EXPECT_EQ(set.WriteSet().count, 0u);
    EXPECT_EQ(set.ErrorSet().count, 0u);
  }
  // Kind 1 puts the handle in the write and error sets together; removal must clear both, while
  // the entry itself waits in the deferred list until FlushDeleted.
  EXPECT_EQ(set.WatchHandle(7, 1), 0);
  EXPECT_EQ(set.WriteSet().count, 1u);
  EXPECT_EQ(set.ErrorSet().count, 1u);
  EXPECT_EQ(set.RemoveSocket(7), 0);
  EXPECT_EQ(set.WriteSet().count, 0u);
  EXPECT_EQ(set.ErrorSet().count, 0u);
  EXPECT_EQ(set.DeferredCount(), 1u);
  set.FlushDeleted();
  EXPECT_EQ(set.DeferredCount(), 0u);
}

TEST_F(SimulatedPoller, IdlePollCallsThePollCallbackButSkipsListeners) {
  NetManager manager;
  Socket s(SOCKET_MODE_UDP);
  ASSERT_EQ(s.Create(), 0);
  int polls = 0;
  s.SetPollCallback([&](Socket*) { ++polls; });
  ASSERT_EQ(s.AttachToNetManager(&manager), 0);
  // No traffic makes Update return 0, yet the poll callback still runs once per update: two
  // updates, two polls.
  EXPECT_EQ(manager.Update(), 0);
  EXPECT_EQ(manager.Update(), 0);
  EXPECT_EQ(polls, 2);
}

TEST_F(SimulatedPoller, OversizeDatagramIsDroppedWithoutClosingTheSocket) {
  NetManager manager;
  Socket s(SOCKET_MODE_UDP), sender(SOCKET_MODE_UDP);
  ASSERT_EQ(s.Create(), 0);
  ASSERT_EQ(sender.Create(), 0);
  ASSERT_EQ(s.Bind(6100), 0);
  s.SetReceiveBufferSize(16);
  std::vector<int> sizes;
  s.SetDatagramCallback(
      [&](Socket*, const std::uint8_t*, int n, const SocketAddress&) { sizes.push_back(n); });
  ASSERT_EQ(s.AttachToNetManager(&manager), 0);
  // With a 16-byte receive size, 17 bytes are one too many and 16 just fit. OnReadiness reads one
  // datagram per call, so the second Update gives the queued one its turn.
  std::vector<std::uint8_t> big(17, 1), fits(16, 2);
  sender.SendTo(big.data(), big.size(), Endpoint("127.0.0.1", 6100));
  sender.SendTo(fits.data(), fits.size(), Endpoint("127.0.0.1", 6100));
  manager.Update();
  manager.Update();
  EXPECT_EQ(sizes, std::vector<int>{16});
  EXPECT_EQ(s.GetStatus(), WINSOCKET_UDP_READY);
}

}  // namespace
}  // namespace orvyn::net
