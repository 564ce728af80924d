// Windows Sockets are started by the first Startup and ended by the matching last Shutdown. The
// starts that other code of this process holds are ended for the test and made again after it,
// so that a socket is refused exactly while the manager is stopped.
#include <winsock2.h>

#include <gtest/gtest.h>

#include "net/socket/net_manager.h"
#include "platform/core/system_call_log.h"

namespace orvyn::net {
namespace {

// The system's answer to a new TCP socket: 0 when it was made.
int SocketRefusal() {
  const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (socket == INVALID_SOCKET)
    return ::WSAGetLastError();
  ::closesocket(socket);
  return 0;
}

class HeldStartsSetAside {
 public:
  HeldStartsSetAside() {
    while (::WSACleanup() == 0)
      ++m_held;
  }
  ~HeldStartsSetAside() {
    WSADATA data{};
    for (int i = 0; i < m_held; ++i)
      ::WSAStartup(MAKEWORD(2, 2), &data);
  }

 private:
  int m_held = 0;
};

TEST(NetManagerWindows, SocketsWorkFromTheFirstStartupToTheLastShutdown) {
  ASSERT_EQ(NetManager::UseCount(), 0);
  HeldStartsSetAside aside;
  platform::SystemCallLog log;
  ASSERT_EQ(SocketRefusal(), WSANOTINITIALISED);
  NetManager::Startup();
  NetManager::Startup();
  EXPECT_EQ(SocketRefusal(), 0);
  NetManager::Shutdown();
  EXPECT_EQ(SocketRefusal(), 0);
  NetManager::Shutdown();
  EXPECT_EQ(SocketRefusal(), WSANOTINITIALISED);
  EXPECT_EQ(log.Calls(), (std::vector<platform::SystemCall>{{"WSAStartup", {MAKEWORD(2, 0)}},
                                                            {"WSACleanup", {}}}));
}

}  // namespace
}  // namespace orvyn::net
