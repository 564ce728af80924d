#pragma once
// The machine identifier: a SHA-1 digest over the host name and the network adapters that look
// like the machine's own wired Ethernet cards. On Linux the host name is the kernel's (up to its
// first dot), and the adapters come from /sys/class/net in interface index order, each described
// by its device's vendor and model names from the system's device database.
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

class LinuxMachineIdentitySource final : public MachineIdentitySource {
 public:
  // Folders for tests; the defaults are the system's.
  explicit LinuxMachineIdentitySource(std::string netFolder = "/sys/class/net",
                                      std::string udevFolder = "/run/udev/data",
                                      std::vector<std::string> pciIdFiles = {
                                          "/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids"});
  std::optional<std::u16string> HostName() override;
  std::optional<std::vector<NetworkInterfaceEntry>> Interfaces() override;

 private:
  std::string Describe(const std::string& name, const std::string& ifindex);

  std::string m_netFolder;
  std::string m_udevFolder;
  std::vector<std::string> m_pciIdFiles;
};

MachineId ComputeMachineId(MachineIdentitySource& source);
MachineId ComputeMachineId();

}  // namespace orvyn::launcher
