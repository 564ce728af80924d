#pragma once
// The report's probes on this machine: everything read under one root folder ("/" for real), the
// registry store, the environment, the desktop's windows and the wrapper.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/top_level_windows.h"
#include "platform/system/registry.h"
#include "platform/wrapper/wrapper_entry_points.h"
#include "sysinfo/probes/drive_probe.h"
#include "sysinfo/probes/machine_probe.h"
#include "sysinfo/probes/os_probe.h"
#include "sysinfo/probes/probe_files.h"
#include "sysinfo/probes/processor_probe.h"
#include "sysinfo/probes/window_titles.h"
#include "sysinfo/probes/wrapper_probe.h"
#include "sysinfo/report/report_state.h"

namespace orvyn::sysinfo {

struct ProbeSources {
  std::string root = "/";
  platform::Registry registry = platform::Registry::Default();
  EnvironmentLookup environment = ProcessEnvironment();
  VolumeQuery queryVolume = QueryVolumeSpace;
  std::function<std::optional<KernelName>()> kernelName = GetKernelName;
  std::function<uint64_t()> addressSpace = ProcessAddressSpace;
  std::function<Utf8String()> cpuBrand = GetCpuBrandString;
  std::function<std::vector<platform::TopLevelWindow>()> windows = platform::EnumTopLevelWindows;
  // Empty when the Documents folder cannot be had.
  std::function<std::string()> documentsFolder;
  platform::WrapperEntryPoints* wrapper = nullptr;  // the current one when null
};

class LinuxSystemProbes : public SystemProbes {
 public:
  explicit LinuxSystemProbes(ProbeSources sources = ProbeSources());

  DiagnosticsFacts QueryDxDiag() override;
  void GatherOtherFacts(SystemFacts& facts) override;

 private:
  ProbeSources m_sources;
  ProbeFiles m_files;
};

}  // namespace orvyn::sysinfo
