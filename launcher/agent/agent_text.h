#pragma once
// The browser's agent text: the launcher's agent version, the operating system, a locale name and
// a check value derived from the machine identifier.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "launcher/agent/machine_id.h"

namespace orvyn::launcher {

// Descrambles one table entry (bounded by the entry's bytes); none when it is cut short, names a
// length of 1,024 or more, or is not UTF-8.
std::optional<std::u16string> DescrambleString(std::span<const uint8_t> entry);
// Text numbers 0-37 (first column); none above or for an empty cell.
std::optional<std::u16string> DescrambleStringByIndex(int textNumber);

// 0 "ja-jp", 1 "en-us", 2 "en-gb", 3 "fr-fr", 4 "de-de"; any other "ja-jp".
const char* GetLocaleName(int index);

// What the system says of its version, as the agent's choice of system text reads it.
struct SystemVersion {
  uint32_t platform = 0;  // 1 the old consumer line, 2 NT, anything else: other
  uint32_t major = 0;
  uint32_t minor = 0;
};
// This machine's (on Linux an "other" platform with the kernel's major and minor numbers).
SystemVersion ReadSystemVersion();

// The rolling value r and the check byte k of an identifier.
uint32_t AgentRollingValue(const MachineId& id);
uint8_t AgentCheckByte(uint32_t rolling);

// Text 4 with (version, system text, locale, k, r), at most bufferSize - 1 characters; empty when
// a text cannot be read.
std::string BuildUserAgent(const std::string& version, const std::string& locale,
                           const MachineId& id, size_t bufferSize,
                           const SystemVersion& system = ReadSystemVersion());

}  // namespace orvyn::launcher
