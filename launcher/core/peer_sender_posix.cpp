/*
 * Hands a frame's wParam back as given, ignoring the window.
 */
#include "launcher/core/peer_sender.h"

namespace orvyn::launcher {

platform::WParam PlatformPeerSender::SentWParam(platform::WParam given, platform::WindowHandle) {
  return given;
}

}  // namespace orvyn::launcher
