/*
 * Turns raw counts, byte sizes and device details into the texts the report shows. Integers and
 * fractions go through std::to_chars, which ignores the locale, so the decimal sign stays a point
 * on every system. The report's key words, such as SYSTEM_CORE_LOGIC, are written into the texts
 * along with the numbers.
 */
#include "sysinfo/report/report_format.h"

#include <charconv>
#include <cstdio>

namespace orvyn::sysinfo {
namespace {

constexpr double kBytesPerMegabyte = 1048576.0;
constexpr double kBytesPerGigabyte = 1073741824.0;
constexpr char kUnknownJapanese[] = "不明";

std::string Decimal(uint64_t value) {
  // The largest 64-bit value has 20 digits, so the conversion cannot run out of room.
  // std::to_chars writes no terminator; result.ptr marks the end.
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string FormatFixed3(double value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 3);
  // A value whose digits do not fit into the buffer is shown as zero.
  if (result.ec != std::errc())
    return "0.000";
  return std::string(buffer, result.ptr);
}

Utf8String FormatCoreCounts(uint32_t logical, uint32_t physical) {
  // A logical count of 0 is shown as 1, but an unknown physical count is shown as unknown.
  std::string text =
      "SYSTEM_CORE_LOGIC " + Decimal(logical == 0 ? 1 : logical) + "  SYSTEM_CORE_PHYSICS ";
  text += physical == 0 ? std::string(kUnknownJapanese) : Decimal(physical);
  return Utf8String(text.c_str());
}

Utf8String FormatMemorySize(uint64_t bytes) {
  // 1610612736 bytes divide to 1536 and give "1536.000MB".
  return Utf8String((FormatFixed3(static_cast<double>(bytes) / kBytesPerMegabyte) + "MB").c_str());
}

Utf8String FormatVideoMemory(uint64_t bytes) {
  // Differs from FormatMemorySize only in the blank before the unit.
  return Utf8String((FormatFixed3(static_cast<double>(bytes) / kBytesPerMegabyte) + " MB").c_str());
}

DriveRecord MakeDriveRecord(std::string_view root, DriveKind kind,
                            const std::optional<VolumeSpace>& space) {
  DriveRecord record;
  record.root = Utf8String(std::string(root).c_str());
  switch (kind) {
    case DriveKind::Fixed:
      record.typeKey = "SYSTEM_HARDDISK_DRIVE";
      break;
    case DriveKind::Network:
      record.typeKey = "SYSTEM_NETWORK_DRIVE";
      break;
    case DriveKind::RamDisk:
      record.typeKey = "SYSTEM_RAMDISK_DRIVE";
      break;
  }
  // Without volume figures both texts stay unset, and StorageLine then leaves them out. A total of
  // 1610612736 bytes reads "SYSTEM_TOTALDISC_SPACE 1.500GB".
  if (space) {
    record.totalSpace =
        Utf8String(("SYSTEM_TOTALDISC_SPACE " +
                    FormatFixed3(static_cast<double>(space->totalBytes) / kBytesPerGigabyte) + "GB")
                       .c_str());
    record.freeSpace =
        Utf8String(("SYSTEM_FREEDISC_SPACE " +
                    FormatFixed3(static_cast<double>(space->freeBytes) / kBytesPerGigabyte) + "GB")
                       .c_str());
  }
  return record;
}

Utf8String FormatInputCapabilities(uint32_t axes, uint32_t buttons, uint32_t povs) {
  std::string text = "SYSTEM_GAMEPAD_AXIS " + Decimal(axes) + "  SYSTEM_GAMEPAD_BUTTON " +
                     Decimal(buttons) + "  SYSTEM_GAMEPAD_FOV " + Decimal(povs);
  return Utf8String(text.c_str());
}

Utf8String FormatInstanceGuid(uint32_t data1, uint16_t data2, uint16_t data3,
                              const uint8_t (&data4)[8]) {
  char buffer[48];
  // The last eight bytes follow as one run without a further dash. The text is 37 characters long,
  // so it fits with its terminator.
  std::snprintf(buffer, sizeof(buffer), "{%08X-%04X-%04X-%02X%02X%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(data1), static_cast<unsigned>(data2),
                static_cast<unsigned>(data3), data4[0], data4[1], data4[2], data4[3], data4[4],
                data4[5], data4[6], data4[7]);
  return Utf8String(buffer);
}

}  // namespace orvyn::sysinfo
