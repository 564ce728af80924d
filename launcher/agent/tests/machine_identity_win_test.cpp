#include "platform/ui/win32_api.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "launcher/agent/machine_identity_win.h"

// After our names: the system's header gives the interface types as macros of the same values.
#include <iphlpapi.h>

namespace orvyn::launcher {
namespace {

TEST(MachineId, WindowsSourceReadsTheHostNameAndTheInterfaceTable) {
  WindowsMachineIdentitySource source;
  const auto host = source.HostName();
  ASSERT_TRUE(host);
  // The DNS host name alone, without the domain.
  EXPECT_FALSE(host->empty());
  EXPECT_EQ(host->find(u'.'), std::u16string::npos);

  const auto table = source.Interfaces();
  ASSERT_TRUE(table);
  // Every machine has its loopback interface, with no hardware address.
  const auto loopback = std::find_if(
      table->begin(), table->end(),
      [](const NetworkInterfaceEntry& e) { return e.type == IF_TYPE_SOFTWARE_LOOPBACK; });
  ASSERT_NE(loopback, table->end());
  EXPECT_TRUE(std::all_of(loopback->address.begin(), loopback->address.end(),
                          [](uint8_t byte) { return byte == 0; }));
  for (const NetworkInterfaceEntry& entry : *table)
    EXPECT_LE(entry.address.size(), size_t{MAXLEN_PHYSADDR});
  // The machine's own identifier comes from this source.
  EXPECT_EQ(ComputeMachineId(), ComputeMachineId(source));
}

}  // namespace
}  // namespace orvyn::launcher
