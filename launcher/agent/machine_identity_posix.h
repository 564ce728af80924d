#pragma once
// Linux's machine identity: the host name is the kernel's (up to its first dot), and the adapters
// come from /sys/class/net in interface index order, each described by its device's vendor and
// model names from the system's device database.
#include <optional>
#include <string>
#include <vector>

#include "launcher/agent/machine_id.h"

namespace orvyn::launcher {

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

}  // namespace orvyn::launcher
