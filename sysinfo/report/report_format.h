#pragma once
// The report's number and field texts. None depends on the process's locale: a report written on
// a German desktop still says "1.500".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sysinfo/report/system_facts.h"

namespace orvyn::sysinfo {

// "%.3f" with a '.' whatever the locale.
std::string FormatFixed3(double value);

// "SYSTEM_CORE_LOGIC <n>  SYSTEM_CORE_PHYSICS <n>"; a logical count of 0 counts as 1, a physical
// count of 0 is written as the Japanese word for unknown.
Utf8String FormatCoreCounts(uint32_t logical, uint32_t physical);

// Bytes as "<megabytes, three decimals>MB".
Utf8String FormatMemorySize(uint64_t bytes);

// Bytes as "<megabytes, three decimals> MB" (video memory).
Utf8String FormatVideoMemory(uint64_t bytes);

enum class DriveKind { Fixed, Network, RamDisk };

// A storage line's record: the type key of the kind and the two space texts
// ("SYSTEM_TOTALDISC_SPACE <GB>GB", "SYSTEM_FREEDISC_SPACE <GB>GB"), which stay empty when the
// space could not be had.
struct VolumeSpace {
  uint64_t totalBytes = 0;
  uint64_t freeBytes = 0;
};
DriveRecord MakeDriveRecord(std::string_view root, DriveKind kind,
                            const std::optional<VolumeSpace>& space);

// "SYSTEM_GAMEPAD_AXIS <n>  SYSTEM_GAMEPAD_BUTTON <n>  SYSTEM_GAMEPAD_FOV <n>".
Utf8String FormatInputCapabilities(uint32_t axes, uint32_t buttons, uint32_t povs);

// "{XXXXXXXX-XXXX-XXXX-XXXXXXXXXXXXXXXX}", upper-case, as input devices are named.
Utf8String FormatInstanceGuid(uint32_t data1, uint16_t data2, uint16_t data3,
                              const uint8_t (&data4)[8]);

}  // namespace orvyn::sysinfo
