#pragma once
// The graphics, sound and input devices: /sys/class/drm, /proc/asound and /proc/bus/input.
#include <vector>

#include "sysinfo/probes/probe_files.h"
#include "sysinfo/report/system_facts.h"

namespace orvyn::sysinfo {

// One record per card: its node, the PCI ids (named from the system's PCI id list when it has
// one), the driver and its version, the video memory where the driver tells it, and the first mode
// of its first connected output.
std::vector<DisplayDeviceRecord> QueryDisplayDevices(const ProbeFiles& files);

// One record per sound card of /proc/asound/cards: its name, "hw:<n>", the driver and the sound
// system's version.
std::vector<SoundDeviceRecord> QuerySoundDevices(const ProbeFiles& files);

// The keyboards, mice and game controllers of /proc/bus/input/devices, with their axis, button and
// hat counts.
std::vector<InputDeviceRecord> QueryInputDevices(const ProbeFiles& files);

}  // namespace orvyn::sysinfo
