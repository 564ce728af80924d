#pragma once
// What the report reads of this machine's settings beside the registry: the proxy that network
// programs here honour, and the running programs.
#include <string>
#include <vector>

#include "sysinfo/probes/machine_probe.h"
#include "sysinfo/probes/probe_files.h"
#include "sysinfo/probes/registry_probe.h"
#include "sysinfo/report/system_facts.h"

namespace orvyn::sysinfo {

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
