#pragma once

namespace orvyn::foundation {

// What the running x86 processor offers the hash paths, read once with cpuid. All false on other
// processors.
struct ProcessorFeatures {
  bool ssse3 = false;
  bool sse41 = false;
  bool sha = false;
  // Only with the system saving the 256-bit registers, without which AVX must not run.
  bool avx2 = false;
  bool bmi1 = false;
  bool bmi2 = false;
};

const ProcessorFeatures& RunningProcessorFeatures();

}  // namespace orvyn::foundation
