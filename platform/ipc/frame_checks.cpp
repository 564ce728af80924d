/*
 * Keeps the size rules by type, one optional sender test and the types exempt from it behind a
 * single mutex, so Admit judges each frame against settings that cannot change midway. The current
 * sender is kept apart, one slot per thread, and needs no lock.
 */
#include "platform/ipc/frame_checks.h"

namespace orvyn::platform::detail {

void FrameChecks::SetRule(uint64_t type, const FrameRule& rule) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_rules[type] = rule;
}

void FrameChecks::SetAccept(std::function<bool(const PeerCredentials&)> rule) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_accept = std::move(rule);
}

void FrameChecks::OpenToAnyProcess(uint64_t type) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_openTypes.insert(type);
}

std::optional<FrameRule> FrameChecks::Admit(uint64_t type, uint32_t size,
                                            const std::optional<PeerCredentials>& sender) const {
  // m_accept runs while this lock is held, so it must not call back into the same object.
  std::lock_guard<std::mutex> lock(m_mutex);
  FrameRule rule = FrameRule::Between(0, kDefaultFrameMaximum);
  if (auto it = m_rules.find(type); it != m_rules.end())
    rule = it->second;
  const bool accepted =
      !m_accept || m_openTypes.count(type) > 0 || (sender.has_value() && m_accept(*sender));
  // The hard maximum applies even when the type's own rule allows more.
  if (size > kFrameHardMaximum || !rule.Allows(size) || !accepted)
    return std::nullopt;
  return rule;
}

std::optional<PeerCredentials>& CurrentSenderSlot() {
  thread_local std::optional<PeerCredentials> sender;
  return sender;
}

}  // namespace orvyn::platform::detail
