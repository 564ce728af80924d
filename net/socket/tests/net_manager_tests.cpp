/*
 * Checks the counted lifetime of the shared NetManager: the first Startup creates it, the last
 * matching Shutdown destroys it, and an attached socket is closed on the way. The count outlives a
 * single test, so a test that raises it must bring it back to zero. The socket globals and the
 * error names are checked on their own.
 */
#include <gtest/gtest.h>

#include "net/socket/net_manager.h"
#include "net/socket/socket.h"
#include "net/socket/socket_poller.h"
#include "net/socket/win_socket.h"

namespace orvyn::net {
namespace {

TEST(NetManager, UseCountKeepsTheManagerUntilTheLastShutdown) {
  ASSERT_EQ(NetManager::UseCount(), 0);
  EXPECT_EQ(NetManager::Startup(), 0);
  NetManager* first = NetManager::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(NetManager::Startup(), 0);
  EXPECT_EQ(NetManager::Instance(), first);
  EXPECT_EQ(NetManager::Shutdown(), 0);
  EXPECT_EQ(NetManager::Instance(), first);
  EXPECT_EQ(NetManager::UseCount(), 1);
  EXPECT_EQ(NetManager::Shutdown(), 0);
  EXPECT_EQ(NetManager::Instance(), nullptr);
  EXPECT_EQ(NetManager::UseCount(), 0);
}

TEST(NetManager, UnmatchedShutdownNeverDrivesTheCountBelowZero) {
  // A surplus Shutdown still returns 0 and leaves no debt: the next single Startup brings the
  // count to 1, not 0.
  EXPECT_EQ(NetManager::Shutdown(), 0);
  EXPECT_EQ(NetManager::UseCount(), 0);
  NetManager::Startup();
  EXPECT_NE(NetManager::Instance(), nullptr);
  EXPECT_EQ(NetManager::UseCount(), 1);
  NetManager::Shutdown();
  EXPECT_EQ(NetManager::Instance(), nullptr);
}

TEST(NetManager, MembersAppearOnFirstUse) {
  // A manager made directly can be used without Startup. Update before any member exists must
  // neither fail nor create one.
  NetManager manager;
  EXPECT_EQ(manager.Update(), 0);
  EXPECT_FALSE(manager.HasPoller());
  EXPECT_FALSE(manager.HasReliableUdpManager());
  EXPECT_FALSE(manager.HasSessionRegistry());
  SocketPoller* poller = manager.GetPoller();
  EXPECT_EQ(manager.GetPoller(), poller);
  EXPECT_NE(manager.GetReliableUdpManager(), nullptr);
  EXPECT_NE(manager.GetSessionRegistry(), nullptr);
  EXPECT_EQ(manager.Update(), 0);
}

TEST(NetManager, ShutdownClosesEverySocketItWatches) {
  NetManager::Startup();
  Socket udp(SOCKET_MODE_UDP);
  ASSERT_EQ(udp.Create(), 0);
  bool closedSeen = false;
  // Runs inside Shutdown, so the local flag it writes must still be alive then.
  udp.SetClosedCallback([&](Socket*) {
    closedSeen = true;
    return false;
  });
  ASSERT_EQ(udp.AttachToNetManager(), 0);
  EXPECT_EQ(udp.GetStatus(), WINSOCKET_UDP_READY);
  NetManager::Shutdown();
  EXPECT_TRUE(closedSeen);
  EXPECT_EQ(udp.GetStatus(), WINSOCKET_CLOSED);
  // The poller ends with its manager, so the socket must not keep a pointer to it.
  EXPECT_EQ(udp.GetWinSocket()->GetPoller(), nullptr);
}

TEST(SocketGlobals, SetAtStartAndReleasable) {
  EXPECT_TRUE(SocketGlobalsInitialised());
  // Release may be repeated. The final InitSocketGlobals restores the state for whatever runs
  // later in this process.
  EXPECT_TRUE(ReleaseSocketGlobals());
  EXPECT_FALSE(SocketGlobalsInitialised());
  EXPECT_TRUE(ReleaseSocketGlobals());
  EXPECT_TRUE(InitSocketGlobals());
  EXPECT_TRUE(SocketGlobalsInitialised());
}

// 10035 is a real Windows Sockets code, WSAEWOULDBLOCK, but has no name here and gets the same
// fallback as 0.
TEST(SocketErrorName, NamesTheKnownCodes) {
  struct Case {
    int code;
    const char* name;
  } cases[] = {
      {10014, "ERR_SOCKET_FAULT"},    {10022, "ERR_SOCKET_INVAL"},
      {10038, "ERR_SOCKET_NOTSOCK"},  {10057, "ERR_SOCKET_NOTCONN"},
      {10060, "ERR_SOCKET_TIMEDOUT"}, {10061, "ERR_SOCKET_CONNREFUSED"},
      {10035, "ERR_SOCKET_UNKNOWN"},  {0, "ERR_SOCKET_UNKNOWN"},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(SocketErrorName(c.code), c.name) << c.code;
}

}  // namespace
}  // namespace orvyn::net
