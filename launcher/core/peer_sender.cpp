/*
 * Finds peer windows by class name, narrowed by the owner rule stored for that class, and passes
 * records to the copy-data sender, whose empty result comes back unchanged.
 */
#include "launcher/core/peer_sender.h"

namespace orvyn::launcher {

void PlatformPeerSender::SetWindowOwner(const std::string& className,
                                        std::function<bool(pid_t)> owner) {
  // A second rule for the same class replaces the first.
  m_owners[className] = std::move(owner);
}

platform::WindowHandle PlatformPeerSender::FindWindow(const std::string& className) {
  const auto owner = m_owners.find(className);
  // A class without a rule is looked for with no process filter.
  return owner == m_owners.end() ? platform::FindWindow(className)
                                 : platform::FindWindow(className, owner->second);
}

std::optional<int64_t> PlatformPeerSender::SendCopyData(platform::WindowHandle target,
                                                        platform::WParam wParam, uint64_t type,
                                                        std::span<const uint8_t> record) {
  return m_sender.Send(target, wParam, type, record);
}

}  // namespace orvyn::launcher
