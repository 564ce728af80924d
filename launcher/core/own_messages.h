#pragma once
// The launcher window's private messages come from the launcher's own threads: the worker, the
// peer link (once its own check has taken the peer's record) and the page. On Windows any program
// of the desktop may send the window any of these numbers with any wParam, so the window acts on
// one only while a thread of this process waits on it in its send: a message whose wParam is a
// pointer is taken by that pointer from the live requests (suite/messaging/own_requests.h), and
// one without a pointer (each redirects the page or the work, or ends it) by a live request of
// its own sender's that the send carries in lParam. These messages are therefore sent, never
// posted. A peer's report reaches the window only this way too: the peer link takes the record
// from the peer's process alone and sends the message on itself.
#include <cstdint>

#include "platform/ui/messages.h"

namespace orvyn::launcher {

enum class OwnMessageProof {
  None,     // not one of the launcher window's private messages
  Pointer,  // wParam is a live request of its sender's
  Token,    // lParam is a live request of its sender's
};

OwnMessageProof ProofOf(uint32_t message);

// Sends the message on to the window with the proof it needs, registered for the length of the
// send (for a message proved by a token, the lParam given is replaced by it).
platform::LResult SendOwnMessage(platform::WindowHandle window, uint32_t message,
                                 platform::WParam wParam, platform::LParam lParam);

// The window's side: whether the message was sent by a thread of this process that still waits
// on it. Its live request is taken, so the same proof does not serve twice.
bool TakeOwnMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam);

}  // namespace orvyn::launcher
