#include "sysinfo/probes/linux_system_probes.h"

#include "platform/system/known_folders.h"
#include "sysinfo/probes/device_probe.h"
#include "sysinfo/probes/processor_probe.h"
#include "sysinfo/probes/settings_probe.h"

namespace orvyn::sysinfo {

LinuxSystemProbes::LinuxSystemProbes(ProbeSources sources)
    : m_sources(std::move(sources)), m_files(m_sources.root) {
  if (!m_sources.documentsFolder) {
    m_sources.documentsFolder = [] { return platform::GetDocumentsFolder().value_or(""); };
  }
}

DiagnosticsFacts LinuxSystemProbes::QueryDxDiag() {
  DiagnosticsFacts diagnostics;
  diagnostics.operatingSystem =
      OperatingSystemText(ReadOsPrettyName(m_files), m_sources.kernelName());
  diagnostics.processor = ProcessorText(m_files);
  diagnostics.bios = BiosText(m_files);
  diagnostics.language = LanguageText(m_files, m_sources.environment);
  // There is no DirectX here: its version stays empty.
  diagnostics.displays = QueryDisplayDevices(m_files);
  diagnostics.sounds = QuerySoundDevices(m_files);
  return diagnostics;
}

void LinuxSystemProbes::GatherOtherFacts(SystemFacts& facts) {
  facts.inputs = QueryInputDevices(m_files);
  facts.documentsFolder = m_sources.documentsFolder().c_str();
  facts.osNameFallback = GetOsNameFallback(m_sources.kernelName());
  facts.cpuBrandFallback = m_sources.cpuBrand();
  facts.logicalCores = CountLogicalCores(m_files);
  facts.physicalCores = CountPhysicalCores(m_files);
  MemoryTotals memory = ReadMemoryTotals(m_files, m_sources.addressSpace());
  facts.totalPhysicalMemory = memory.physical;
  facts.totalVirtualMemory = memory.virtualSpace;
  facts.totalPageFile = memory.pageFile;
  facts.drives = CollectDrives(m_files, m_sources.queryVolume);
  facts.windowTitles = VisibleWindowTitles(m_sources.windows());
  // The 32-bit view; a program under WOW64 would scan the 64-bit one after it, and this one never
  // runs under WOW64.
  UninstallScan uninstall =
      ScanUninstallEntries(m_sources.registry.InView(platform::RegistryView::Bits32));
  facts.installedNames = uninstall.names;
  facts.installedProducts = uninstall.products;
  facts.processes = EnumProcesses(m_files);
  facts.productKeys = ReadProductKeys(m_sources.registry);
  ProxySettings proxy = ReadProxySettings(m_sources.environment);
  facts.proxyEnable = proxy.enable;
  facts.proxyServer = proxy.server;
  facts.proxyOverride = proxy.override;
  facts.mac =
      QueryWrapperFacts(m_sources.wrapper ? *m_sources.wrapper : platform::CurrentWrapper());
}

}  // namespace orvyn::sysinfo
