#pragma once
// The operating system's name from the version API's answers, when the diagnostics give none:
// "Microsoft <name><edition>[ <service pack>][ <width>] (build <n>)".
#include <cstdint>
#include <optional>
#include <string>

#include "platform/system/system_version.h"
#include "sysinfo/report/system_facts.h"

namespace orvyn::sysinfo {

// Windows' own numbers of the version and system information records.
inline constexpr uint32_t VER_PLATFORM_NT = 2;
inline constexpr uint8_t PRODUCT_TYPE_WORKSTATION = 1;
inline constexpr uint16_t ARCHITECTURE_X86 = 0;
inline constexpr uint16_t ARCHITECTURE_IA64 = 6;
inline constexpr uint16_t ARCHITECTURE_X64 = 9;
inline constexpr uint16_t SUITE_ENTERPRISE = 0x0002;
inline constexpr uint16_t SUITE_DATACENTER = 0x0080;
inline constexpr uint16_t SUITE_PERSONAL = 0x0200;
inline constexpr uint16_t SUITE_BLADE = 0x0400;
inline constexpr uint16_t SUITE_STORAGE_SERVER = 0x2000;
inline constexpr uint16_t SUITE_COMPUTE_SERVER = 0x4000;
inline constexpr uint16_t SUITE_HOME_SERVER = 0x8000;

// The version call's answer and what the report adds to it.
struct WindowsVersionFacts : platform::SystemVersion {
  uint16_t processorArchitecture = 0;
  bool serverR2 = false;
  // The product type of the version-6 call; nothing where the system lacks it.
  std::optional<uint32_t> productInfo;
};

// The version-6 line (Vista, Server 2008, 7): the one with product types and names of its own.
bool IsVersion6(const WindowsVersionFacts& facts);

// The edition text of a version-6 product type; empty for a type the table does not hold.
std::string EditionForProductInfo(uint32_t productInfo);

// SYSTEM_UNKNOWN without an answer, or for a system older than NT 5.
Utf8String OsNameFromVersion(const std::optional<WindowsVersionFacts>& facts);

}  // namespace orvyn::sysinfo
