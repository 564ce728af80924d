/*
 * Gathers uninstall entries, product keys, proxy settings and running programs for the report.
 * Registry and proxy texts share one length rule, FitsValueBuffer, and a value that breaks it is
 * treated as absent, not shortened. Proxy values come from the environment lookup passed in and
 * processes from ProbeFiles, so a caller can supply both.
 */
#include "sysinfo/probes/settings_probe.h"

#include <algorithm>

#include "sysinfo/report/proxy_address.h"

namespace orvyn::sysinfo {
namespace {

using platform::RegistryRoot;

constexpr size_t kValueBufferUnits = 130;

std::optional<std::string> ReadFittingString(const platform::Registry& registry,
                                             const std::string& key, const char* name) {
  auto value = registry.ReadString(RegistryRoot::LocalMachine, key, name);
  if (!value || !FitsValueBuffer(*value))
    return std::nullopt;
  return value;
}

std::optional<std::string> FirstSet(const EnvironmentLookup& environment,
                                    std::initializer_list<const char*> names) {
  for (const char* name : names) {
    // A variable that is set but empty counts as unset, so the search goes on to the next name.
    if (auto value = environment(name); value && !value->empty())
      return value;
  }
  return std::nullopt;
}

// Carries an absent value through unchanged, so callers can pass a lookup result without testing
// it first.
std::optional<Utf8String> Fitting(const std::optional<std::string>& value) {
  if (!value || !FitsValueBuffer(*value))
    return std::nullopt;
  return Utf8String(value->c_str());
}

}  // namespace

bool FitsValueBuffer(const std::string& utf8) {
  std::u16string wide;
  Utf8String(utf8.c_str()).ToWideString(wide);
  // The added one is the terminator: 129 units fit, 130 do not.
  return wide.size() + 1 <= kValueBufferUnits;
}

UninstallScan ScanUninstallEntries(const platform::Registry& registry) {
  UninstallScan scan;
  for (const auto& subkey : registry.ListSubkeys(RegistryRoot::LocalMachine, UNINSTALL_KEY)) {
    std::string key = std::string(UNINSTALL_KEY) + "\\" + subkey;
    auto name = ReadFittingString(registry, key, "DisplayName");
    if (!name)
      continue;
    // The name is recorded before the product test, so products are listed in both vectors.
    scan.names.push_back(Utf8String(name->c_str()));
    if (name->find("HALCYON") == std::string::npos)
      continue;
    if (auto location = ReadFittingString(registry, key, "InstallLocation"))
      scan.products.push_back({Utf8String(name->c_str()), Utf8String(location->c_str())});
  }
  return scan;
}

std::vector<ProductKeyFacts> ReadProductKeys(const platform::Registry& machine) {
  // The product keys are kept in the 32-bit view.
  const platform::Registry registry = machine.InView(platform::RegistryView::Bits32);
  std::vector<ProductKeyFacts> keys;
  for (const char* title : ProductRegistryTitles) {
    std::string key = std::string(PRODUCT_KEY_ROOT) + title;
    ProductKeyFacts facts;
    facts.title = title;
    if (registry.KeyExists(RegistryRoot::LocalMachine, key)) {
      facts.language = registry.ReadDword(RegistryRoot::LocalMachine, key, "Language");
      facts.region = registry.ReadDword(RegistryRoot::LocalMachine, key, "Region");
    }
    keys.push_back(facts);
  }
  return keys;
}

ProxySettings ReadProxySettings(const EnvironmentLookup& environment) {
  auto all = FirstSet(environment, {"all_proxy", "ALL_PROXY"});
  // Plain HTTP takes only the lower-case name, as libcurl does.
  auto http = FirstSet(environment, {"http_proxy"});
  auto https = FirstSet(environment, {"https_proxy", "HTTPS_PROXY"});
  // The general address only fills gaps: with http_proxy "a:1" and all_proxy "b:2", http stays
  // "a:1" and https becomes "b:2".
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
  // This is set to 0 or 1 in every case, unlike the two texts, which may stay absent.
  settings.enable = (http || https) ? 1 : 0;
  // The comparison sees the addresses as they will be reported, so two that are equal after the
  // step above are shown once, without scheme prefixes.
  if (http && https && *http == *https) {
    settings.server = Fitting(http);
  } else if (http || https) {
    std::string joined;
    if (http)
      joined = "http=" + *http;
    if (https)
      joined += (joined.empty() ? "" : ";") + ("https=" + *https);
    // The joined text is measured as a whole. Two addresses that fit alone can be too long
    // together, which leaves server absent while enable is still 1.
    settings.server = Fitting(joined);
  }
  settings.override = Fitting(FirstSet(environment, {"no_proxy", "NO_PROXY"}));
  return settings;
}

std::vector<RunningProcess> EnumProcesses(const ProbeFiles& files) {
  std::vector<uint32_t> ids;
  for (const auto& name : files.List("/proc")) {
    // Nine digits at most keeps the number within uint32_t, since 999999999 is below its limit, so
    // neither stoul nor the cast can overflow.
    if (name.empty() || name.size() > 9 ||
        name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    ids.push_back(static_cast<uint32_t>(std::stoul(name)));
  }
  // List sorts names as text, with "10" before "9", so the ids need a numeric sort before the cut
  // keeps the lowest.
  std::sort(ids.begin(), ids.end());
  // The cut comes before the links are read, so processes without a readable link use up places
  // and the result can be shorter than the limit.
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
