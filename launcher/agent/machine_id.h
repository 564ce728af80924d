#pragma once
// The machine identifier: a SHA-1 digest over the host name and the network adapters that look
// like the machine's own wired Ethernet cards, as the system describes them (each system's source
// beside this file).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvyn::launcher {

using MachineId = std::array<uint8_t, 20>;

inline constexpr uint32_t IF_TYPE_OTHER = 1;
inline constexpr uint32_t IF_TYPE_ETHERNET_CSMACD = 6;
inline constexpr uint32_t IF_TYPE_SOFTWARE_LOOPBACK = 24;
inline constexpr uint32_t IF_TYPE_IEEE80211 = 71;

struct NetworkInterfaceEntry {
  uint32_t type = IF_TYPE_OTHER;
  std::vector<uint8_t> address;
  std::string description;
};

class MachineIdentitySource {
 public:
  virtual ~MachineIdentitySource() = default;
  virtual std::optional<std::u16string> HostName() = 0;
  // None when the table cannot be read.
  virtual std::optional<std::vector<NetworkInterfaceEntry>> Interfaces() = 0;
};

MachineId ComputeMachineId(MachineIdentitySource& source);
// From this system's own source.
MachineId ComputeMachineId();

}  // namespace orvyn::launcher
