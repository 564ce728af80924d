#include "sysinfo/probes/linux_system_probes.h"

#include "platform/system/known_folders.h"
#include "sysinfo/probes/device_probe.h"
#include "sysinfo/probes/processor_probe.h"
#include "sysinfo/probes/settings_probe.h"

namespace orvyn::sysinfo {
namespace {

constexpr size_t kTitleUnits = 259;

}  // namespace

std::vector<Utf8String> VisibleWindowTitles(const std::vector<platform::TopLevelWindow>& windows) {
  std::vector<Utf8String> titles;
  for (const auto& window : windows) {
    if (!window.visible || !window.enabled || window.hasOwner || window.title.empty() ||
        window.className == platform::TASKBAR_WINDOW_CLASS ||
        window.className == platform::DESKTOP_WINDOW_CLASS)
      continue;
    std::u16string wide;
    Utf8String(window.title.c_str()).ToWideString(wide);
    if (wide.size() > kTitleUnits) {
      size_t cut = kTitleUnits;
      // Never split a surrogate pair.
      if (wide[cut - 1] >= 0xD800 && wide[cut - 1] <= 0xDBFF)
        --cut;
      wide.resize(cut);
    }
    titles.push_back(Utf8String(wide));
  }
  return titles;
}

std::optional<MacFacts> QueryWrapperFacts(platform::WrapperEntryPoints& wrapper) {
  if (wrapper.IsTransgaming() == 0)
    return std::nullopt;
  MacFacts mac;
  if (auto info = wrapper.TGGetSystemInfo()) {
    mac.systemInfo = MacSystemInfo{info->model.c_str(),   info->major,         info->minor,
                                   info->release.c_str(), info->build.c_str(), info->bits};
  }
  if (auto version = wrapper.TGGetVersion())
    mac.version = Utf8String(version->c_str());
  mac.mtgl = wrapper.TGGetMTGL() != 0;
  if (auto report = wrapper.TGGenerateSystemStatusReport())
    mac.statusReport = Utf8String(report->data(), report->size());
  return mac;
}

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
