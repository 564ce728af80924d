/*
 * Reads cpuid leaves 1 and 7 into a ProcessorFeatures on first use and returns the same stored
 * object from then on. A leaf that is not available leaves its flags false, so callers fall back
 * to other paths.
 */
#include "foundation/codec/processor_features.h"

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace orvyn::foundation {

namespace {

#if defined(__x86_64__) || defined(__i386__)

bool Bit(unsigned int word, int bit) {
  return (word >> bit & 1u) != 0;
}

// The register state the system saves on a task switch (XCR0).
uint64_t SavedRegisterState() {
  uint32_t low = 0;
  uint32_t high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return uint64_t{high} << 32 | low;
}

ProcessorFeatures Read() {
  ProcessorFeatures features;
  unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
    return features;
  }
  features.ssse3 = Bit(ecx, 9);
  features.sse41 = Bit(ecx, 19);
  const bool avx = Bit(ecx, 28);
  // Bit 27 must be tested first, since xgetbv faults when the system has not enabled it. Mask 6
  // asks for both the XMM and YMM state.
  const bool os_saves_ymm = Bit(ecx, 27) && (SavedRegisterState() & 6) == 6;
  // This call overwrites ecx, so the AVX bits had to be read before it.
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) {
    return features;
  }
  features.bmi1 = Bit(ebx, 3);
  features.avx2 = avx && os_saves_ymm && Bit(ebx, 5);
  features.bmi2 = Bit(ebx, 8);
  features.sha = Bit(ebx, 29);
  return features;
}

#else

ProcessorFeatures Read() {
  return {};
}

#endif

}  // namespace

const ProcessorFeatures& RunningProcessorFeatures() {
  static const ProcessorFeatures features = Read();
  return features;
}

}  // namespace orvyn::foundation
