/*
 * Checks the display, sound and input queries against small fixture trees shaped like /sys and
 * /proc. Each test writes the files a query should read, adds neighbours it should ignore, and
 * compares the resulting records as text. The trees are built before ProbeFiles is given their
 * root.
 */
#include "sysinfo/probes/device_probe.h"

#include <gtest/gtest.h>

#include <string>

#include "sysinfo/testing/fixture_tree.h"
#include "sysinfo/testing/text_of.h"

namespace orvyn::sysinfo {
namespace {

using testing::Text;

// Card0 has every source filled in, and card1 has only its ids, which shows the fallbacks.
TEST(QueryDisplayDevices, CardsWithIdsDriverMemoryAndTheFirstConnectedMode) {
  testing::FixtureTree tree;
  tree.Write("sys/devices/pci0000:00/0000:01:00.0/vendor", "0x10de\n");
  // The upper-case id has to match "1c03" in the PCI list and come out in lower case in chipType.
  tree.Write("sys/devices/pci0000:00/0000:01:00.0/device", "0x1C03\n");
  tree.Write("sys/devices/pci0000:00/0000:01:00.0/mem_info_vram_total", "268435456\n");
  tree.MakeFolder("sys/bus/pci/drivers/exdrm");
  // The driver's name is the last part of this link's target, and it also selects the module
  // folder that holds the version.
  tree.Link("sys/devices/pci0000:00/0000:01:00.0/driver", "../../../bus/pci/drivers/exdrm");
  tree.Link("sys/class/drm/card0/device", "../../../devices/pci0000:00/0000:01:00.0");
  // This connector comes first by name and has a larger mode, but it is disconnected, so 3840x2160
  // must not be reported.
  tree.Write("sys/class/drm/card0-DP-1/status", "disconnected\n");
  tree.Write("sys/class/drm/card0-DP-1/modes", "3840x2160\n");
  tree.Write("sys/class/drm/card0-HDMI-A-1/status", "connected\n");
  // Only the first of the two modes is expected in the record.
  tree.Write("sys/class/drm/card0-HDMI-A-1/modes", "1920x1080\n1280x720\n");
  // This entry and the version file below sit beside the cards without being cards, so the count
  // must stay at two.
  tree.Write("sys/class/drm/renderD128/dev", "");
  tree.Write("sys/class/drm/version", "drm 1.1.0\n");
  tree.Write("sys/module/exdrm/version", "2.4\n");
  // The list holds traps for the lookup: 1c03 also appears under another vendor, 1c02 is a
  // neighbouring chip, and the line with two tabs is a subsystem. Only 1c03 beneath 10de is right.
  tree.Write("usr/share/misc/pci.ids",
             "# ids\n1002  Other Vendor\n\t1c03  Not this one\n"
             "10de  Example Graphics Corp\n\t1c02  Smaller Chip\n\t1c03  Example Chip 6GB\n"
             "\t\t1043 85ac  A subsystem\n10df  Next Vendor\n");
  // A card that the PCI list does not name.
  tree.Write("sys/devices/virtual/card1dev/vendor", "0x1234\n");
  tree.Write("sys/devices/virtual/card1dev/device", "0x1111\n");
  tree.Link("sys/class/drm/card1/device", "../../../devices/virtual/card1dev");

  auto displays = QueryDisplayDevices(ProbeFiles(tree.Root()));
  ASSERT_EQ(displays.size(), 2u);
  const DisplayDeviceRecord& card = displays[0];
  EXPECT_EQ(Text(card.deviceName), "/dev/dri/card0");
  EXPECT_EQ(Text(card.description), "Example Chip 6GB");
  EXPECT_EQ(Text(card.chipType), "10de:1c03");
  EXPECT_EQ(Text(card.manufacturer), "Example Graphics Corp");
  // 268435456 bytes divided by 1048576 is 256.
  EXPECT_EQ(Text(card.videoMemory), "256.000 MB");
  EXPECT_EQ(Text(card.sharedVideoMemory), "SYSTEM_UNKNOWN");
  EXPECT_EQ(Text(card.displayMode), "1920x1080");
  EXPECT_EQ(Text(card.driverName), "exdrm");
  EXPECT_EQ(Text(card.driverVersion), "2.4");
  EXPECT_EQ(Text(card.vertexShaderVersion), "");
  // Without a list entry the description is made from the bare ids, and the manufacturer is the
  // vendor id.
  EXPECT_EQ(Text(displays[1].description), "PCI 1234:1111");
  EXPECT_EQ(Text(displays[1].manufacturer), "1234");
  EXPECT_EQ(Text(displays[1].displayMode), "");
}

TEST(QuerySoundDevices, CardsOfTheSoundSystem) {
  testing::FixtureTree tree;
  // A tree without the sound folder must give an empty list, not a failure.
  EXPECT_TRUE(QuerySoundDevices(ProbeFiles(tree.Root())).empty());
  tree.Write("proc/asound/version", "Advanced Linux Sound Architecture Driver Version k6.1.0.\n");
  // Each card takes two lines. The first gives the index, driver and name, and the indented second
  // must not count as another card.
  tree.Write("proc/asound/cards",
             " 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n"
             "                      HDA Intel PCH at 0xf7f10000 irq 32\n"
             " 1 [Headset        ]: USB-Audio - Example Headset\n"
             "                      Example at usb-0000:00:14.0-2, full speed\n");
  auto sounds = QuerySoundDevices(ProbeFiles(tree.Root()));
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(Text(sounds[0].description), "HDA Intel PCH");
  EXPECT_EQ(Text(sounds[0].deviceGuid), "hw:0");
  EXPECT_EQ(Text(sounds[0].driverName), "HDA-Intel");
  // The version is the last word of its line without the closing full stop.
  EXPECT_EQ(Text(sounds[0].driverVersion), "k6.1.0");
  EXPECT_EQ(Text(sounds[1].description), "Example Headset");
  EXPECT_EQ(Text(sounds[1].deviceGuid), "hw:1");
}

// The video bus has keys but neither a mouse nor a joystick handler, and it must be left out.
TEST(QueryInputDevices, KeyboardsMiceAndPadsWithTheirControls) {
  testing::FixtureTree tree;
  tree.Write("proc/bus/input/devices",
             "I: Bus=0019 Vendor=0000 Product=0006 Version=0000\n"
             "N: Name=\"Video Bus\"\n"
             "H: Handlers=event4\n"
             "B: EV=3\n"
             "B: KEY=3e000b00000000 0 0 0\n"
             "\n"
             "I: Bus=0003 Vendor=046d Product=c077 Version=0111\n"
             "N: Name=\"Example Mouse\"\n"
             "H: Handlers=mouse0 event5\n"
             "B: EV=17\n"
             "B: KEY=70000 0 0 0 0\n"  // three buttons
             "B: REL=903\n"            // X, Y, wheel, high-resolution wheel
             "\n"
             "I: Bus=0003 Vendor=045e Product=028e Version=0114\n"
             "N: Name=\"Example Pad\"\n"
             "H: Handlers=event6 js0\n"
             "B: EV=20000b\n"
             "B: KEY=7cdb000000000000 0 0 0 0\n"  // eleven buttons
             "B: ABS=3003f\n");                   // six axes and one hat
  auto inputs = QueryInputDevices(ProbeFiles(tree.Root()));
  ASSERT_EQ(inputs.size(), 2u);
  EXPECT_EQ(Text(inputs[0].instanceName), "Example Mouse");
  // The first group joins vendor and product in upper case, followed by the bus and the version.
  EXPECT_EQ(Text(inputs[0].instanceGuid), "{046DC077-0003-0111-0000000000000002}");
  // REL=903 is hexadecimal with bits 0, 1, 8 and 11 set, hence four axes; 70000 has bits 16 to 18
  // set, hence three buttons.
  EXPECT_EQ(Text(inputs[0].capabilities),
            "SYSTEM_GAMEPAD_AXIS 4  SYSTEM_GAMEPAD_BUTTON 3  SYSTEM_GAMEPAD_FOV 0");
  EXPECT_EQ(Text(inputs[1].instanceName), "Example Pad");
  // In 3003f bits 0 to 5 are the six axes, and bits 16 and 17 are the two directions of one hat.
  // The digits 7, c, d and b hold 3, 2, 3 and 3 set bits, eleven buttons in all.
  EXPECT_EQ(Text(inputs[1].capabilities),
            "SYSTEM_GAMEPAD_AXIS 6  SYSTEM_GAMEPAD_BUTTON 11  SYSTEM_GAMEPAD_FOV 1");
}

}  // namespace
}  // namespace orvyn::sysinfo
