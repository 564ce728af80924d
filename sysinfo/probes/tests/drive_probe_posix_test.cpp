/*
 * Checks which mounts become drives and how their space is shown. The mount table, block devices
 * and folders come from a fixture tree, and a stub answers the volume query so that the sizes are
 * fixed. The last test calls the real QueryVolumeSpace on a folder that exists.
 */
#include "sysinfo/probes/drive_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sysinfo/testing/fixture_tree.h"

namespace orvyn::sysinfo {
namespace {

// Flattens each record to "root|type|total|free", so one comparison covers order, count and
// contents. A drive of unknown size ends in two bars.
std::vector<std::string> Lines(const std::vector<DriveRecord>& drives) {
  std::vector<std::string> lines;
  for (const auto& d : drives) {
    lines.push_back(std::string(d.root.CStr()) + "|" + d.typeKey.CStr() + "|" +
                    d.totalSpace.CStr() + "|" + d.freeSpace.CStr());
  }
  return lines;
}

TEST(CollectDrives, DisksSharesAndRamDisksOnceEachWithTheirSpace) {
  testing::FixtureTree tree;
  for (const char* folder : {"home", "media/usb", "media/cd", "mnt/nfs", "tmp", "run", "proc",
                             "merged", "mnt/my disk", "dev/shm"})
    tree.MakeFolder(folder);
  // A file, not a folder: the mount on /etc/hosts below must not become a drive.
  tree.Write("etc/hosts", "");
  // A removable stick: the partition's disk says so.
  tree.Write("sys/class/block/sdb/removable", "1\n");
  // The partition has no removable flag of its own. Its link leads into the sdb folder, where the
  // flag is 1, so /media/usb is left out.
  tree.MakeFolder("sys/class/block/sdb/sdb1");
  tree.Link("sys/class/block/sdb1", "sdb/sdb1");
  tree.Write("sys/class/block/sda/removable", "0\n");
  // Of these mounts five remain. /home repeats the device of /, the stick and the CD are dropped,
  // and of the tmpfs mounts only /tmp is kept. The \040 stands for a space in the folder name, and
  // the last line has too few fields to be a mount.
  tree.Write("proc/self/mounts",
             "/dev/sda1 / ext4 rw,relatime 0 0\n"
             "proc /proc proc rw 0 0\n"
             "tmpfs /run tmpfs rw 0 0\n"
             "tmpfs /dev/shm tmpfs rw 0 0\n"
             "/dev/sda1 /home ext4 rw 0 0\n"
             "/dev/sdb1 /media/usb vfat rw 0 0\n"
             "/dev/sr0 /media/cd iso9660 ro 0 0\n"
             "server:/export /mnt/nfs nfs4 rw 0 0\n"
             "tmpfs /tmp tmpfs rw 0 0\n"
             "overlay /merged overlay rw 0 0\n"
             "/dev/vda /etc/hosts ext4 rw 0 0\n"
             "/dev/sda2 /mnt/my\\040disk ext4 rw 0 0\n"
             "garbage\n");
  // Only the root has a size: 1610612736 / 1073741824 is 1.5 and 536870912 / 1073741824 is 0.5.
  // The other drives must still be listed when the query gives nothing.
  VolumeQuery query = [](const std::string& mountPoint) -> std::optional<VolumeSpace> {
    if (mountPoint == "/")
      return VolumeSpace{1610612736ull, 536870912ull};
    return std::nullopt;
  };
  ProbeFiles files(tree.Root());
  EXPECT_EQ(Lines(CollectDrives(files, query)),
            (std::vector<std::string>{
                "/|SYSTEM_HARDDISK_DRIVE|SYSTEM_TOTALDISC_SPACE 1.500GB|SYSTEM_FREEDISC_SPACE "
                "0.500GB",
                "/mnt/nfs|SYSTEM_NETWORK_DRIVE||",
                "/tmp|SYSTEM_RAMDISK_DRIVE||",
                "/merged|SYSTEM_HARDDISK_DRIVE||",
                "/mnt/my disk|SYSTEM_HARDDISK_DRIVE||",
            }));
}

TEST(CollectDrives, NoMountTableNoDrives) {
  testing::FixtureTree tree;
  EXPECT_TRUE(CollectDrives(ProbeFiles(tree.Root()), QueryVolumeSpace).empty());
}

TEST(QueryVolumeSpace, MeasuresARealFolder) {
  testing::FixtureTree tree;
  auto space = QueryVolumeSpace(tree.Root());
  ASSERT_TRUE(space);
  EXPECT_GT(space->totalBytes, 0u);
  // The figures depend on the machine, so only their relation is checked.
  EXPECT_LE(space->freeBytes, space->totalBytes);
  // A missing folder must give no value rather than zero sizes.
  EXPECT_FALSE(QueryVolumeSpace(tree.Path("missing")));
}

}  // namespace
}  // namespace orvyn::sysinfo
