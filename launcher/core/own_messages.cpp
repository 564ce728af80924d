/*
 * Pairs the sending and receiving sides of the launcher's private messages. SendOwnMessage
 * attaches the proof that ProofOf names for a message, and the window calls TakeOwnMessage to
 * claim that proof before acting. Both sides use the same classification, so they cannot disagree
 * about where the proof travels.
 */
#include "launcher/core/own_messages.h"

#include <cstdint>

#include "launcher/core/launcher_messages.h"
#include "platform/ui/send_message.h"
#include "suite/messaging/own_requests.h"

namespace orvyn::launcher {

// A new private message needs a case here. An unlisted number is sent plainly and accepted by
// TakeOwnMessage without proof.
OwnMessageProof ProofOf(uint32_t message) {
  switch (message) {
    case WM_LAUNCHER_START_DOWNLOAD:
    case WM_LAUNCHER_DOWNLOAD_PROGRESS:
    case WM_LAUNCHER_START_INSTALL_INFO:
    case WM_LAUNCHER_INSTALL_PROGRESS:
    case WM_LAUNCHER_INSTALL_SAMPLE:
    case WM_LAUNCHER_START_FILE_CHECK:
    case WM_LAUNCHER_FILE_CHECK_PROGRESS:
    case WM_LAUNCHER_FILE_CHECK_FINISHED:
    case WM_LAUNCHER_MESSAGE_BOX:
    case WM_LAUNCHER_GAME_NOTICE_A:
    case WM_LAUNCHER_GAME_NOTICE_A_PROGRESS:
    case WM_LAUNCHER_GAME_NOTICE_B:
    case WM_LAUNCHER_GAME_NOTICE_B_PROGRESS:
    case WM_LAUNCHER_MESSAGE_BOX_REQUEST:
    case WM_LAUNCHER_ERROR_BOX_REQUEST:
      return OwnMessageProof::Pointer;
    case WM_LAUNCHER_WAIT_PLAY:
    case WM_LAUNCHER_SHOW_START_PAGE:
    case WM_LAUNCHER_RETURN_TO_START:
    case WM_LAUNCHER_SET_UPDATER_WINDOW:
    case WM_LAUNCHER_UPDATER_FAILED:
    case WM_LAUNCHER_UPDATER_ERROR:
    case WM_LAUNCHER_EXIT:
      return OwnMessageProof::Token;
    default:
      return OwnMessageProof::None;
  }
}

platform::LResult SendOwnMessage(platform::WindowHandle window, uint32_t message,
                                 platform::WParam wParam, platform::LParam lParam) {
  switch (ProofOf(message)) {
    case OwnMessageProof::Pointer: {
      // Must stay a named local: it has to outlive the synchronous send, during which the window
      // looks the pointer up.
      const suite::OwnRequest live(message,
                                   reinterpret_cast<const void*>(static_cast<uintptr_t>(wParam)));
      return platform::SendMessage(window, message, wParam, lParam);
    }
    case OwnMessageProof::Token:
      return suite::SendWithOwnToken(window, message, wParam);
    case OwnMessageProof::None:
      break;
  }
  return platform::SendMessage(window, message, wParam, lParam);
}

// Call this once per message, because a successful check uses up the proof.
bool TakeOwnMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam) {
  switch (ProofOf(message)) {
    case OwnMessageProof::Pointer:
      return suite::TakeOwnRequest(message, wParam) != nullptr;
    case OwnMessageProof::Token:
      return suite::TakeOwnToken(message, lParam);
    case OwnMessageProof::None:
      break;
  }
  // Messages outside the private set need no proof, so the window can pass any message through
  // this check.
  return true;
}

}  // namespace orvyn::launcher
