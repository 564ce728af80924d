#include <gtest/gtest.h>

#include <map>
#include <string>

#include "sysinfo/probes/machine_probe.h"
#include "sysinfo/probes/os_probe.h"
#include "sysinfo/probes/processor_probe.h"
#include "sysinfo/testing/fixture_tree.h"
#include "sysinfo/testing/text_of.h"

namespace orvyn::sysinfo {
namespace {

using testing::FixtureTree;

using testing::Text;

TEST(OsProbe, DistributionNameWithTheKernelElseTheKernelAlone) {
  FixtureTree tree;
  ProbeFiles files(tree.Root());
  const KernelName kernel{"Linux", "6.1.0-18-amd64", "x86_64"};
  EXPECT_EQ(ReadOsPrettyName(files), "");
  EXPECT_EQ(Text(OperatingSystemText(ReadOsPrettyName(files), kernel)), "");
  EXPECT_EQ(Text(GetOsNameFallback(kernel)), "Linux 6.1.0-18-amd64 x86_64");
  EXPECT_EQ(Text(GetOsNameFallback(std::nullopt)), "SYSTEM_UNKNOWN");

  tree.Write("usr/lib/os-release", "NAME=\"Example OS\"\nVERSION=\"7 (Seven)\"\n");
  EXPECT_EQ(ReadOsPrettyName(files), "Example OS 7 (Seven)");
  tree.Write("etc/os-release",
             "# comment\nNAME=Debian\nPRETTY_NAME=\"Debian GNU/Linux 12 \\\"bookworm\\\"\"\n");
  EXPECT_EQ(Text(OperatingSystemText(ReadOsPrettyName(files), kernel)),
            "Debian GNU/Linux 12 \"bookworm\" (Linux 6.1.0-18-amd64 x86_64)");
}

TEST(ProcessorProbe, ModelAndCountFromCpuinfo) {
  FixtureTree tree;
  ProbeFiles files(tree.Root());
  EXPECT_EQ(Text(ProcessorText(files)), "");
  tree.Write("proc/cpuinfo",
             "processor\t: 0\nvendor_id\t: GenuineExample\nmodel name\t: Example CPU @ 3.00GHz\n\n"
             "processor\t: 1\nmodel name\t: Example CPU @ 3.00GHz\n\n");
  EXPECT_EQ(Text(ProcessorText(files)), "Example CPU @ 3.00GHz (2 CPUs)");
}

TEST(ProcessorProbe, CoresFromTheTopology) {
  FixtureTree tree;
  ProbeFiles files(tree.Root());
  EXPECT_EQ(CountLogicalCores(files), 0u);
  tree.Write("sys/devices/system/cpu/online", "0-2,3\n");
  // Two cores with two threads each.
  const char* cores[] = {"0", "1", "0", "1"};
  for (int cpu = 0; cpu < 4; ++cpu) {
    std::string topology = "sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/";
    tree.Write(topology + "physical_package_id", "0\n");
    tree.Write(topology + "core_id", std::string(cores[cpu]) + "\n");
  }
  tree.Write("sys/devices/system/cpu/cpu4/topology/core_id", "0\n");  // offline: not counted
  EXPECT_EQ(CountLogicalCores(files), 4u);
  EXPECT_EQ(CountPhysicalCores(files), 2u);

  FixtureTree bare;
  bare.MakeFolder("sys/devices/system/cpu/cpu0");
  bare.MakeFolder("sys/devices/system/cpu/cpu1");
  bare.MakeFolder("sys/devices/system/cpu/cpufreq");
  ProbeFiles bareFiles(bare.Root());
  EXPECT_EQ(CountLogicalCores(bareFiles), 2u);
  EXPECT_EQ(CountPhysicalCores(bareFiles), 0u);  // no topology: unknown
}

TEST(MachineProbe, BiosLanguageAndMemory) {
  FixtureTree tree;
  ProbeFiles files(tree.Root());
  EXPECT_EQ(Text(BiosText(files)), "");
  tree.Write("sys/class/dmi/id/bios_vendor", "Example Firmware\n");
  tree.Write("sys/class/dmi/id/bios_date", "01/02/2024\n");
  EXPECT_EQ(Text(BiosText(files)), "Example Firmware (01/02/2024)");
  tree.Write("sys/class/dmi/id/bios_version", "1.2.3\n");
  EXPECT_EQ(Text(BiosText(files)), "Example Firmware 1.2.3 (01/02/2024)");

  auto environment = [](std::map<std::string, std::string> values) -> EnvironmentLookup {
    return [values](const char* name) -> std::optional<std::string> {
      auto it = values.find(name);
      if (it == values.end())
        return std::nullopt;
      return it->second;
    };
  };
  EXPECT_EQ(Text(LanguageText(files, environment({}))), "C (Regional Setting: C)");
  tree.Write("etc/default/locale", "LANG=\"fr_FR.UTF-8\"\n");
  EXPECT_EQ(Text(LanguageText(files, environment({{"LC_NUMERIC", "de_DE.UTF-8"}}))),
            "fr_FR.UTF-8 (Regional Setting: de_DE.UTF-8)");
  EXPECT_EQ(Text(LanguageText(files, environment({{"LANG", "ja_JP.UTF-8"}}))),
            "ja_JP.UTF-8 (Regional Setting: ja_JP.UTF-8)");

  tree.Write("proc/meminfo", "MemTotal:       16384 kB\nMemFree:  1 kB\nSwapTotal:    2048 kB\n");
  MemoryTotals memory = ReadMemoryTotals(files, 4096);
  EXPECT_EQ(memory.physical, 16384u * 1024);
  EXPECT_EQ(memory.pageFile, (16384u + 2048u) * 1024);
  EXPECT_EQ(memory.virtualSpace, 4096u);
  EXPECT_GT(ProcessAddressSpace(), 0u);
}

}  // namespace
}  // namespace orvyn::sysinfo
