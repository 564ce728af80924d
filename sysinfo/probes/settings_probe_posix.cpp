#include "sysinfo/probes/settings_probe.h"

#include <algorithm>

#include "sysinfo/report/proxy_address.h"

namespace orvyn::sysinfo {
namespace {

std::optional<std::string> FirstSet(const EnvironmentLookup& environment,
                                    std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (auto value = environment(name); value && !value->empty())
      return value;
  }
  return std::nullopt;
}

std::optional<Utf8String> Fitting(const std::optional<std::string>& value) {
  if (!value || !FitsValueBuffer(*value))
    return std::nullopt;
  return Utf8String(value->c_str());
}

}  // namespace

ProxySettings ReadProxySettings(const EnvironmentLookup& environment) {
  auto all = FirstSet(environment, {"all_proxy", "ALL_PROXY"});
  // Plain HTTP takes only the lower-case name, as libcurl does.
  auto http = FirstSet(environment, {"http_proxy"});
  auto https = FirstSet(environment, {"https_proxy", "HTTPS_PROXY"});
  if (!http)
    http = all;
  if (!https)
    https = all;
  // Each address loses its user information before anything is joined or measured, so that
  // neither a ';' in a password nor a long one brings any part of it into the report.
  for (std::optional<std::string>* address : {&http, &https}) {
    if (*address)
      **address = ProxyAddressForReport(**address);
  }

  ProxySettings settings;
  settings.enable = (http || https) ? 1 : 0;
  if (http && https && *http == *https) {
    settings.server = Fitting(http);
  } else if (http || https) {
    std::string joined;
    if (http)
      joined = "http=" + *http;
    if (https)
      joined += (joined.empty() ? "" : ";") + ("https=" + *https);
    settings.server = Fitting(joined);
  }
  settings.override = Fitting(FirstSet(environment, {"no_proxy", "NO_PROXY"}));
  return settings;
}

std::vector<RunningProcess> EnumProcesses(const ProbeFiles& files) {
  std::vector<uint32_t> ids;
  for (const auto& name : files.List("/proc")) {
    if (name.empty() || name.size() > 9 ||
        name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    ids.push_back(static_cast<uint32_t>(std::stoul(name)));
  }
  std::sort(ids.begin(), ids.end());
  if (ids.size() > MAX_LISTED_PROCESSES)
    ids.resize(MAX_LISTED_PROCESSES);
  std::vector<RunningProcess> processes;
  for (uint32_t id : ids) {
    // Another user's process, or a kernel thread, has no program file to show.
    auto path = files.ReadLink("/proc/" + std::to_string(id) + "/exe");
    if (path)
      processes.push_back({Utf8String(path->c_str()), id});
  }
  return processes;
}

}  // namespace orvyn::sysinfo
