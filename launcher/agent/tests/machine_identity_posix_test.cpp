/*
 * Builds a small imitation of sysfs, the udev data and a pci.ids file in a temporary folder, then
 * reads it through the real Linux source. Each adapter takes a different path through the code.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "launcher/agent/machine_identity_posix.h"
#include "launcher/core/tests/temp_folder.h"

namespace orvyn::launcher {
namespace {

TEST(MachineId, LinuxTableFromSysfsAndTheDeviceDatabase) {
  testing::TempFolder root;
  const auto write = [&](const std::string& path, const std::string& text) {
    root.Write(path, text + "\n");
  };
  write("net/eth0/ifindex", "2");
  write("net/eth0/type", "1");
  write("net/eth0/address", "00:1b:21:01:02:03");
  // The record is named "n" plus the interface index, so this one belongs to eth0.
  write("udev/n2", "E:ID_VENDOR_FROM_DATABASE=Intel Corporation\nE:ID_MODEL_FROM_DATABASE=82574L");
  write("net/enp3s0/ifindex", "3");
  write("net/enp3s0/type", "1");
  write("net/enp3s0/address", "00:e0:4c:68:00:01");
  // There is no udev/n3, so the name has to come from pci.ids, after the "0x" is stripped from
  // both ids.
  write("net/enp3s0/device/vendor", "0x10ec");
  write("net/enp3s0/device/device", "0x8168");
  write("pci.ids",
        "# comment\n10ec  Realtek Semiconductor Co., Ltd.\n\t8168  RTL8111/8168 PCI Express\n");
  write("net/lo/ifindex", "1");
  write("net/lo/type", "772");
  write("net/lo/address", "00:00:00:00:00:00");
  write("net/wlan0/ifindex", "4");
  // Same type number as the wired cards; only the wireless folder created below makes it
  // IEEE80211.
  write("net/wlan0/type", "1");
  write("net/wlan0/address", "00:11:22:33:44:55");
  std::filesystem::create_directories(root / "net/wlan0/wireless");

  LinuxMachineIdentitySource source(root / "net", root / "udev", {root / "pci.ids"});
  const auto table = source.Interfaces();
  ASSERT_TRUE(table);
  ASSERT_EQ(table->size(), 4u);
  // Rows follow the index, not the order of writing: lo 1, eth0 2, enp3s0 3, wlan0 4.
  EXPECT_EQ((*table)[0].type, IF_TYPE_SOFTWARE_LOOPBACK);
  EXPECT_EQ((*table)[1].type, IF_TYPE_ETHERNET_CSMACD);
  EXPECT_EQ((*table)[1].description, "Intel Corporation 82574L");
  EXPECT_EQ((*table)[1].address, (std::vector<uint8_t>{0x00, 0x1b, 0x21, 1, 2, 3}));
  EXPECT_EQ((*table)[2].description, "Realtek Semiconductor Co., Ltd. RTL8111/8168 PCI Express");
  EXPECT_EQ((*table)[3].type, IF_TYPE_IEEE80211);
  EXPECT_TRUE(source.HostName());
  EXPECT_FALSE(LinuxMachineIdentitySource(root / "missing").Interfaces());
}

}  // namespace
}  // namespace orvyn::launcher
