#pragma once
// Windows' machine identity: the computer's DNS host name and the system's interface table, in
// the table's own order, each adapter described by the bytes the table gives.
#include <optional>
#include <string>
#include <vector>

#include "launcher/agent/machine_id.h"

namespace orvyn::launcher {

class WindowsMachineIdentitySource final : public MachineIdentitySource {
 public:
  std::optional<std::u16string> HostName() override;
  std::optional<std::vector<NetworkInterfaceEntry>> Interfaces() override;
};

}  // namespace orvyn::launcher
