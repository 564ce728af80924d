#pragma once
// The firmware, the languages and the memory of the machine.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "sysinfo/probes/probe_files.h"
#include "sysinfo/report/system_facts.h"

namespace orvyn::sysinfo {

// Reads one environment value; nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
EnvironmentLookup ProcessEnvironment();

// "<vendor> <version> (<date>)" of /sys/class/dmi/id, leaving out what is not there.
Utf8String BiosText(const ProbeFiles& files);

// "<messages locale> (Regional Setting: <formats locale>)", each from the usual environment values
// (LC_ALL first, then LC_MESSAGES or LC_NUMERIC, then LANG), else the system's default locale
// (/etc/default/locale, /etc/locale.conf), else "C".
Utf8String LanguageText(const ProbeFiles& files, const EnvironmentLookup& environment);

struct MemoryTotals {
  uint64_t physical = 0;
  uint64_t virtualSpace = 0;
  uint64_t pageFile = 0;  // what may be committed: the memory and the swap together
};

// The user address space of this process: its address-space limit when it has one, else what
// x86-64 gives a process.
uint64_t ProcessAddressSpace();
MemoryTotals ReadMemoryTotals(const ProbeFiles& files, uint64_t addressSpace);

}  // namespace orvyn::sysinfo
