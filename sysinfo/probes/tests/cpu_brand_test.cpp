#include "sysinfo/probes/cpu_brand.h"
#include "sysinfo/testing/text_of.h"

#include <gtest/gtest.h>

#include <string>

namespace orvyn::sysinfo {
namespace {

using testing::Text;

TEST(CpuBrand, BrandStringFromTheCpuidRegisters) {
  // "  Example(R) CPU" in little-endian words, the rest zero.
  uint32_t registers[12] = {0x78452020, 0x6c706d61, 0x29522865, 0x55504320};
  EXPECT_EQ(Text(BrandFromCpuidRegisters(registers)), "Example(R) CPU");
  uint32_t empty[12] = {};
  EXPECT_EQ(Text(BrandFromCpuidRegisters(empty)), "");
}

}  // namespace
}  // namespace orvyn::sysinfo
