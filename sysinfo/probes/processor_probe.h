#pragma once
// The processor: its model and count from /proc/cpuinfo and the logical and physical core counts
// from the sysfs topology.
#include <cstdint>

#include "sysinfo/probes/cpu_brand.h"
#include "sysinfo/probes/probe_files.h"
#include "sysinfo/report/system_facts.h"

namespace orvyn::sysinfo {

// "<model name> (<n> CPUs)" of /proc/cpuinfo; empty when it names no model.
Utf8String ProcessorText(const ProbeFiles& files);

// The online processors (/sys/devices/system/cpu/online, else the cpuN folders); 0 when unknown.
uint32_t CountLogicalCores(const ProbeFiles& files);
// Distinct (package, core) pairs of the online processors; 0 when the topology is not there.
uint32_t CountPhysicalCores(const ProbeFiles& files);

}  // namespace orvyn::sysinfo
