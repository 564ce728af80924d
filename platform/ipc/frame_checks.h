#pragma once
// What an endpoint checks every frame against before anything reads it, on both systems.
// Internal to platform/ipc.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "platform/ipc/copy_data_endpoint.h"

namespace orvyn::platform::detail {

class FrameChecks {
 public:
  void SetRule(uint64_t type, const FrameRule& rule);
  void SetAccept(std::function<bool(const PeerCredentials&)> rule);
  void OpenToAnyProcess(uint64_t type);

  // The rule of the type when a frame of this size from this sender (none: not known) may be
  // read; its record check, if any, is still to be made on the bytes. None when it is refused.
  std::optional<FrameRule> Admit(uint64_t type, uint32_t size,
                                 const std::optional<PeerCredentials>& sender) const;

 private:
  mutable std::mutex m_mutex;
  std::map<uint64_t, FrameRule> m_rules;
  std::function<bool(const PeerCredentials&)> m_accept;
  std::set<uint64_t> m_openTypes;
};

// The sender of the WM_COPYDATA the calling thread handles now (CurrentCopyDataSender).
std::optional<PeerCredentials>& CurrentSenderSlot();

}  // namespace orvyn::platform::detail
