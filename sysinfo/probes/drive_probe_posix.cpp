#include "sysinfo/probes/drive_probe.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <set>
#include <sstream>

namespace orvyn::sysinfo {
namespace {

const std::set<std::string> kNetworkTypes = {
    "nfs",  "nfs4",      "cifs", "smb3",       "smbfs", "ncpfs",      "afs",
    "ceph", "glusterfs", "9p",   "fuse.sshfs", "davfs", "fuse.davfs2"};
const std::set<std::string> kRamTypes = {"tmpfs", "ramfs"};
const std::set<std::string> kOpticalTypes = {"iso9660", "udf"};
// Disk file systems whose source is not a device node.
const std::set<std::string> kDevicelessDiskTypes = {"overlay", "zfs"};

// Mount table fields escape blanks and backslashes as octal ("\040").
std::string Unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string::npos) {
        out += static_cast<char>(std::stoi(digits, nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

bool UnderSystemRuntime(const std::string& mountPoint) {
  for (const char* prefix : {"/dev", "/proc", "/sys", "/run"}) {
    std::string p = prefix;
    if (mountPoint == p || mountPoint.rfind(p + "/", 0) == 0)
      return true;
  }
  return false;
}

// A disk the system marks removable (or a partition of one).
bool IsRemovable(const ProbeFiles& files, const std::string& device) {
  std::string name = device.substr(device.find_last_of('/') + 1);
  std::string base = "/sys/class/block/" + name;
  std::string removable = files.ReadLine(base + "/removable");
  if (removable.empty())
    removable = files.ReadLine(base + "/../removable");
  return removable == "1";
}

bool IsFolder(const ProbeFiles& files, const std::string& mountPoint) {
  struct stat status {};
  return ::stat(files.Path(mountPoint).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

std::optional<DriveKind> KindOf(const ProbeFiles& files, const std::string& device,
                                const std::string& type, const std::string& mountPoint) {
  if (kNetworkTypes.count(type))
    return DriveKind::Network;
  if (UnderSystemRuntime(mountPoint))
    return std::nullopt;
  if (kRamTypes.count(type))
    return DriveKind::RamDisk;
  if (kOpticalTypes.count(type))
    return std::nullopt;
  if (device.rfind("/dev/", 0) == 0)
    return IsRemovable(files, device) ? std::nullopt : std::optional(DriveKind::Fixed);
  if (kDevicelessDiskTypes.count(type))
    return DriveKind::Fixed;
  return std::nullopt;
}

}  // namespace

std::optional<VolumeSpace> QueryVolumeSpace(const std::string& mountPoint) {
  struct statvfs volume {};
  if (::statvfs(mountPoint.c_str(), &volume) != 0)
    return std::nullopt;
  uint64_t unit = volume.f_frsize ? volume.f_frsize : volume.f_bsize;
  return VolumeSpace{static_cast<uint64_t>(volume.f_blocks) * unit,
                     static_cast<uint64_t>(volume.f_bfree) * unit};
}

std::vector<DriveRecord> CollectDrives(const ProbeFiles& files, const VolumeQuery& queryVolume) {
  std::vector<DriveRecord> drives;
  auto table = files.Read("/proc/self/mounts");
  if (!table)
    return drives;
  std::set<std::string> seenDevices;
  std::istringstream in(*table);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string device, mountPoint, type;
    if (!(fields >> device >> mountPoint >> type))
      continue;
    device = Unescape(device);
    mountPoint = Unescape(mountPoint);
    auto kind = KindOf(files, device, type, mountPoint);
    // A bound file (a container's /etc/hosts) or a second mount of one device is not a drive.
    if (!kind || !IsFolder(files, mountPoint))
      continue;
    if (!kRamTypes.count(type) && !seenDevices.insert(device).second)
      continue;
    drives.push_back(MakeDriveRecord(mountPoint, *kind, queryVolume(mountPoint)));
  }
  return drives;
}

}  // namespace orvyn::sysinfo
