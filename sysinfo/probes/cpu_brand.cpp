/*
 * Reads the brand text from three CPUID leaves and unpacks it in a separate function that needs no
 * particular processor.
 */
#include "sysinfo/probes/cpu_brand.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace orvyn::sysinfo {

Utf8String BrandFromCpuidRegisters(const uint32_t (&registers)[12]) {
  // One byte more than the 48 copied, so the text is terminated even when the registers hold no
  // zero.
  char brand[49] = {};
  for (size_t i = 0; i < 12; ++i) {
    // Low byte first: 0x65746E49 becomes "Inte".
    for (size_t byte = 0; byte < 4; ++byte)
      brand[i * 4 + byte] = static_cast<char>((registers[i] >> (8 * byte)) & 0xFF);
  }
  const char* start = brand;
  while (*start == ' ')
    ++start;
  return Utf8String(start);
}

Utf8String GetCpuBrandString() {
#if defined(__x86_64__) || defined(__i386__)
  unsigned int highest = __get_cpuid_max(0x80000000u, nullptr);
  // The last brand leaf is 0x80000004, so a lower maximum means the text is not available.
  if (highest < 0x80000004u)
    return Utf8String();
  uint32_t registers[12] = {};
  for (unsigned int leaf = 0; leaf < 3; ++leaf) {
    unsigned int a = 0, b = 0, c = 0, d = 0;
    __get_cpuid(0x80000002u + leaf, &a, &b, &c, &d);
    registers[leaf * 4 + 0] = a;
    registers[leaf * 4 + 1] = b;
    registers[leaf * 4 + 2] = c;
    registers[leaf * 4 + 3] = d;
  }
  return BrandFromCpuidRegisters(registers);
#else
  return Utf8String();
#endif
}

}  // namespace orvyn::sysinfo
