/*
 * Runs the probes together and checks the report text they lead to. The first test replaces every
 * source it can with fixed data and looks for exact lines; the second uses the default sources and
 * can assert only what should hold on the machine running it. In both, GatherSystemReport has to
 * run before the report text and facts are read.
 */
#include "sysinfo/probes/linux_system_probes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "sysinfo/testing/fixture_tree.h"
#include "sysinfo/testing/text_of.h"

namespace orvyn::sysinfo {
namespace {

using testing::Text;

// A whole machine in a fixture tree: what the probes find reaches the report.
TEST(LinuxSystemProbes, FixtureMachineReport) {
  // The tree must outlive the probes, which read from its folder while the report is gathered.
  testing::FixtureTree tree;
  tree.Write("etc/os-release", "PRETTY_NAME=\"Example OS 1\"\n");
  tree.Write("proc/cpuinfo", "processor\t: 0\nmodel name\t: Example CPU\n");
  tree.Write("sys/devices/system/cpu/online", "0\n");
  // There is no physical_package_id, so this also shows that a core id alone is enough for a
  // physical count of 1.
  tree.Write("sys/devices/system/cpu/cpu0/topology/core_id", "0\n");
  // 1024 kB is the 1.000MB expected on the memory line.
  tree.Write("proc/meminfo", "MemTotal: 1024 kB\nSwapTotal: 0 kB\n");
  tree.Write("proc/self/mounts", "/dev/sda1 / ext4 rw 0 0\n");
  // The link's target need not exist, because only its text is read. Process 42 appears in the
  // report as hexadecimal 0000002A.
  tree.Link("proc/42/exe", "/usr/bin/example");
  ProbeSources sources;
  sources.root = tree.Root();
  sources.registry = platform::Registry(tree.Path("registry"));
  // With no variable set, the proxy must read as disabled and its two texts as unspecified.
  sources.environment = [](const char*) { return std::optional<std::string>(); };
  sources.queryVolume = [](const std::string&) { return std::optional<VolumeSpace>(); };
  sources.kernelName = [] {
    return std::optional<KernelName>(KernelName{"Linux", "6.1", "x86_64"});
  };
  // 1048576 bytes give the 1.000MB of virtual memory.
  sources.addressSpace = [] { return uint64_t{1048576}; };
  // This name differs from the one in cpuinfo on purpose: the report must show "Example CPU", the
  // model from the file.
  sources.cpuBrand = [] { return Utf8String("Brand"); };
  sources.windows = [] {
    return std::vector<platform::TopLevelWindow>{{"Terminal", "Term", true, true, false}};
  };
  sources.documentsFolder = [] { return std::string("/home/p/Documents"); };
  platform::WrapperEntryPoints absent;
  // Only the address is stored, so absent has to live for as long as the probes may use it.
  sources.wrapper = &absent;
  LinuxSystemProbes probes(sources);
  platform::ManualClock clock;
  ReportState state;
  state.GatherSystemReport(probes, clock);
  std::string report = Text(state.GetReportText());
  // Each line is searched for on its own, so the test does not fix the order of the sections; a
  // failure prints the line that was not found.
  for (const char* line : {
           "MyDocument\t/home/p/Documents\n",
           "ProxyEnable 0\nProxyServer unspecified\nProxyOverride unspecified\n",
           "SYSTEM_OS\tExample OS 1 (Linux 6.1 x86_64)\n",
           "SYSTEM_CPU\tExample CPU (1 CPUs)\n",
           "SYSTEM_CORE_NUM\tSYSTEM_CORE_LOGIC 1  SYSTEM_CORE_PHYSICS 1\n",
           "SYSTEM_LANGUAGE\tC (Regional Setting: C)\n",
           "SYSTEM_MEMORY\t1.000MB\n",
           "SYSTEM_VIRTUAL_MEMORY\t1.000MB\n",
           "SYSTEM_STORAGE\t/    SYSTEM_HARDDISK_DRIVE    \n",
           "SYSTEM_DIRECTX_VERSION\t\n",
           "Application Information -=-=-=-=-=-=-\n\nTerminal\n",
           "/usr/bin/example\t0000002A\n",
       }) {
    EXPECT_NE(report.find(line), std::string::npos) << line;
  }
  // Gathering must not move the manual clock forward.
  EXPECT_EQ(clock.TickCount(), 0u);
  EXPECT_TRUE(state.Sections().mac.IsEmpty());
}

// The real probes on this machine give a whole report, with this test among the processes.
TEST(LinuxSystemProbes, SmokeRunOnThisMachine) {
  LinuxSystemProbes probes;
  platform::ManualClock clock;
  ReportState state;
  state.GatherSystemReport(probes, clock);
  std::string report = Text(state.GetReportText());
  SCOPED_TRACE(report);
  // rfind with position 0 matches only at the very start, so this tests how the report begins.
  EXPECT_EQ(report.rfind("\n\n-=-=-=-=-=-=- ORVYN Information -=-=-=-=-=-=-\n\nMyDocument\t", 0),
            0u);
  EXPECT_NE(report.find("SYSTEM_OS\t"), std::string::npos);
  EXPECT_NE(report.find("SYSTEM_STORAGE\t/"), std::string::npos);
  // Real memory must not round down to nothing, which would point to a failed read.
  EXPECT_EQ(report.find("SYSTEM_MEMORY\t0.000MB"), std::string::npos);
  EXPECT_GE(state.Facts().logicalCores, 1u);
  // This program is listed unless the machine runs more processes than the list holds. The report
  // names each program file once, so another copy of this test program may stand for it.
  const auto& processes = state.Facts().processes;
  ASSERT_FALSE(processes.empty());
  // The list is in id order and cut at the high end. If its last id is at least this process's
  // own, the cut came later and this program must be present.
  if (processes.back().processId >= static_cast<uint32_t>(::getpid())) {
    // The expected path is read from the same kind of link the probe uses, so both give the same
    // spelling.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_NE(report.find("\n" + self + "\t"), std::string::npos) << self;
  }
}

}  // namespace
}  // namespace orvyn::sysinfo
