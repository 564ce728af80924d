#pragma once
// The processor: its model and count from /proc/cpuinfo, the brand string from the processor
// itself, and the logical and physical core counts from the sysfs topology.
#include <cstdint>

#include "sysinfo/probes/probe_files.h"
#include "sysinfo/report/system_facts.h"

namespace orvyn::sysinfo {

// "<model name> (<n> CPUs)" of /proc/cpuinfo; empty when it names no model.
Utf8String ProcessorText(const ProbeFiles& files);

// The 48 bytes of the three brand leaves (EAX, EBX, ECX, EDX of each, little-endian) up to the
// first zero, without leading blanks.
Utf8String BrandFromCpuidRegisters(const uint32_t (&registers)[12]);
// Empty on a processor without the brand leaves.
Utf8String GetCpuBrandString();

// The online processors (/sys/devices/system/cpu/online, else the cpuN folders); 0 when unknown.
uint32_t CountLogicalCores(const ProbeFiles& files);
// Distinct (package, core) pairs of the online processors; 0 when the topology is not there.
uint32_t CountPhysicalCores(const ProbeFiles& files);

}  // namespace orvyn::sysinfo
