#pragma once
// The processor's own brand string, read with CPUID.
#include <cstdint>

#include "sysinfo/report/system_facts.h"

namespace orvyn::sysinfo {

// The 48 bytes of the three brand leaves (EAX, EBX, ECX, EDX of each, little-endian) up to the
// first zero, without leading blanks.
Utf8String BrandFromCpuidRegisters(const uint32_t (&registers)[12]);
// Empty on a processor without the brand leaves.
Utf8String GetCpuBrandString();

}  // namespace orvyn::sysinfo
