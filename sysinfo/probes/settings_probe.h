#pragma once
// What the report reads of the suite's and the system's settings: the installed programs and the
// product keys in the registry store, the proxy that network programs here honour, and the
// running programs.
#include <string>
#include <vector>

#include "platform/system/registry.h"
#include "sysinfo/probes/machine_probe.h"
#include "sysinfo/probes/probe_files.h"
#include "sysinfo/report/system_facts.h"

namespace orvyn::sysinfo {

inline constexpr char UNINSTALL_KEY[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr char PRODUCT_KEY_ROOT[] = "SOFTWARE\\Kestrel\\";
inline constexpr const char* ProductRegistryTitles[] = {
    "HALCYON - Tidewake",
    "HALCYON - Tidewake (Beta Version)",
    "HALCYON - Tidewake (Alpha Version)",
    "HALCYON - Tidewake (Monitor)",
};
// The processes listed at most, as many as the process list holds.
inline constexpr size_t MAX_LISTED_PROCESSES = 1024;

// Whether a text value fits the 260-byte buffer the values are read into (129 UTF-16 units and
// the terminator); one that does not counts as unreadable.
bool FitsValueBuffer(const std::string& utf8);

struct UninstallScan {
  std::vector<Utf8String> names;
  std::vector<InstalledProductEntry> products;
};
// Every uninstall entry's display name; for names containing "HALCYON", the entry's install
// location as well.
UninstallScan ScanUninstallEntries(const platform::Registry& registry);

std::vector<ProductKeyFacts> ReadProductKeys(const platform::Registry& registry);

struct ProxySettings {
  std::optional<int32_t> enable;
  std::optional<Utf8String> server;
  std::optional<Utf8String> override;
};
// The proxy environment values in the order libcurl takes them: "http_proxy", "https_proxy" (or
// "HTTPS_PROXY"), "all_proxy" (or "ALL_PROXY") for both, and "no_proxy" (or "NO_PROXY"). The
// server is one address when both schemes use the same, else "http=...;https=...".
ProxySettings ReadProxySettings(const EnvironmentLookup& environment);

// The program file of every process this user may look at, in process-id order.
std::vector<RunningProcess> EnumProcesses(const ProbeFiles& files);

}  // namespace orvyn::sysinfo
