/*
 * Passes an endpoint's rules on to the checks that admit its frames, and reports the sender
 * recorded while a frame is being handled.
 */
#include "platform/ipc/copy_data_endpoint.h"

#include "platform/ipc/frame_checks.h"

namespace orvyn::platform {

void CopyDataEndpoint::SetFrameRule(uint64_t type, const FrameRule& rule) {
  Checks().SetRule(type, rule);
}

void CopyDataEndpoint::SetAcceptRule(std::function<bool(const PeerCredentials&)> rule) {
  Checks().SetAccept(std::move(rule));
}

void CopyDataEndpoint::AcceptOnlyProcess(pid_t pid) {
  SetAcceptRule([pid](const PeerCredentials& peer) { return peer.pid == pid; });
}

void CopyDataEndpoint::AcceptFromAnyProcess(uint64_t type) {
  Checks().OpenToAnyProcess(type);
}

std::optional<PeerCredentials> CurrentCopyDataSender() {
  // Returned as a copy, so it stays valid after the slot changes for another delivery.
  return detail::CurrentSenderSlot();
}

}  // namespace orvyn::platform
