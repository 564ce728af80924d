#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/ipc/tests/copy_data_fixture.h"
#include "platform/ipc/tests/peer_process.h"

namespace orvyn::platform {
namespace {

// A receiver that has started on the frame and holds it keeps the sender no longer than the
// bound: the send is bounded as a whole, not only until the receiver's thread takes it.
TEST_F(CopyDataTest, AReceiverThatHoldsTheFrameKeepsTheSenderNoLongerThanTheBound) {
  Peer peer({"serve", "0"});
  const WindowHandle peerWindow = peer.WaitReady();
  ASSERT_NE(peerWindow, NULL_WINDOW);
  EXPECT_EQ(Send(peerWindow, 4, nullptr, 0), 0);  // it serves
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(SendCopyData(peerWindow, m_home, CopyDataStruct{6, 0, nullptr}, 500), std::nullopt);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  // The peer holds it for 30 s; a busy machine may add some seconds to the bound, never that.
  EXPECT_LT(elapsed.count(), 15000);
}

// The system delivers WM_COPYDATA to every window: once its endpoint is closed, a window still
// takes no frame, and answers 0 to each.
TEST_F(CopyDataTest, AClosedEndpointsWindowTakesNoFrame) {
  m_endpoint = CopyDataEndpoint::Open(m_home, "IpcTestHome");
  ASSERT_NE(m_endpoint, nullptr);
  m_endpoint->SetFrameRule(3, FrameRule::Exact(4));
  const std::string answered = "result " + std::to_string(0x01010101ll * 10);
  Peer heard({"send", std::to_string(m_home), "3", "4"});
  EXPECT_EQ(heard.ReadLineServing(), answered);

  m_endpoint.reset();
  Peer closed({"send", std::to_string(m_home), "3", "4"});
  EXPECT_EQ(closed.ReadLineServing(), "result 0");

  // Opened again, it takes frames again.
  m_endpoint = CopyDataEndpoint::Open(m_home, "IpcTestHome");
  ASSERT_NE(m_endpoint, nullptr);
  Peer reopened({"send", std::to_string(m_home), "3", "4"});
  EXPECT_EQ(reopened.ReadLineServing(), answered);
}

TEST_F(CopyDataTest, AnEndpointOpensOnlyOnItsWindowsThreadUnderTheWindowsClass) {
  EXPECT_EQ(CopyDataEndpoint::Open(m_home, "AnotherClass"), nullptr);
  std::unique_ptr<CopyDataEndpoint> elsewhere;
  std::thread([&] { elsewhere = CopyDataEndpoint::Open(m_home, "IpcTestHome"); }).join();
  EXPECT_EQ(elsewhere, nullptr);
  EXPECT_EQ(CopyDataEndpoint::Open(NULL_WINDOW, "IpcTestHome"), nullptr);
}

// A window destroyed before its endpoint closes takes the checks with it; the endpoint closes
// after it without harm.
TEST_F(CopyDataTest, AWindowMayGoBeforeItsEndpoint) {
  m_endpoint = CopyDataEndpoint::Open(m_home, "IpcTestHome");
  ASSERT_NE(m_endpoint, nullptr);
  DestroyWindow(m_home);
  Peer gone({"send", std::to_string(m_home), "3", "4"});
  EXPECT_EQ(gone.ReadLine(), "failed");
  m_endpoint.reset();
}

}  // namespace
}  // namespace orvyn::platform
