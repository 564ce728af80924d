#pragma once
// The drives of the report: the mounted disks, network shares and RAM disks of the mount table,
// with their space. Pseudo file systems, removable media and the system's own runtime mounts are
// left out, as a Windows machine lists only its fixed, network and RAM drives.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sysinfo/probes/probe_files.h"
#include "sysinfo/report/report_format.h"

namespace orvyn::sysinfo {

using VolumeQuery = std::function<std::optional<VolumeSpace>(const std::string& mountPoint)>;

// statvfs: all blocks and all free blocks (the reserved ones too).
std::optional<VolumeSpace> QueryVolumeSpace(const std::string& mountPoint);

// /proc/self/mounts under the probe root; each device is listed once, at its first mount point.
std::vector<DriveRecord> CollectDrives(const ProbeFiles& files, const VolumeQuery& queryVolume);

}  // namespace orvyn::sysinfo
