// The launcher's frames as a peer that hears only the launcher's process receives them. On
// Windows such a peer knows the sender only through the window a frame's wParam names, so frames
// the launcher sends without one (its heartbeats, pings and link records) must still be known as
// its own.
#include <gtest/gtest.h>

#include <string>

#include "launcher/core/peer_sender.h"
#include "platform/ipc/runtime_directory.h"
#include "platform/ipc/tests/peer_process.h"
#include "platform/ui/window.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"

namespace orvyn::launcher {
namespace {

constexpr uint64_t SENDER_PROCESS_FRAME = 5;  // the peer answers with the sender's process

TEST(PlatformPeerSenderTest, AFrameGivenNoWindowIsKnownAsTheLaunchersOwn) {
  testsupport::TempFolder folder{"orvyn-peer-sender"};
  // Linux: the windows of the test are found in a folder of its own.
  testsupport::ScopedEnv runtime{platform::kRuntimeDirectoryVariable, folder.Root()};
  static const bool registered = platform::RegisterWindowClass(
      {"LauncherPeerSenderTest",
       [](platform::WindowHandle w, uint32_t m, platform::WParam wp, platform::LParam lp) {
         return platform::DefWindowProc(w, m, wp, lp);
       }});
  ASSERT_TRUE(registered);
  platform::WindowCreation creation;
  creation.className = "LauncherPeerSenderTest";
  creation.parent = platform::HWND_MESSAGE;
  const platform::WindowHandle own = platform::CreateWindow(creation);
  ASSERT_NE(own, platform::NULL_WINDOW);

  platform::Peer peer({"serve", std::to_string(platform::CurrentProcessId())});
  const platform::WindowHandle peerWindow = peer.WaitReady();
  ASSERT_NE(peerWindow, platform::NULL_WINDOW);
  PlatformPeerSender sender;
  sender.SetOwnWindow(own);
  EXPECT_EQ(sender.SendCopyData(peerWindow, 0, SENDER_PROCESS_FRAME, {}),
            platform::CurrentProcessId());
  // A frame naming a window keeps it.
  EXPECT_EQ(sender.SendCopyData(peerWindow, own, SENDER_PROCESS_FRAME, {}),
            platform::CurrentProcessId());
  platform::DestroyWindow(own);
}

}  // namespace
}  // namespace orvyn::launcher
