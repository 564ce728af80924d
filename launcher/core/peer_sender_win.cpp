/*
 * Keeps a nonzero wParam and puts the given own window in place of 0.
 */
#include "launcher/core/peer_sender.h"

namespace orvyn::launcher {

platform::WParam PlatformPeerSender::SentWParam(platform::WParam given,
                                                platform::WindowHandle ownWindow) {
  return given != 0 ? given : static_cast<platform::WParam>(ownWindow);
}

}  // namespace orvyn::launcher
