#include "sysinfo/probes/machine_probe.h"

#include <sys/resource.h>

#include <cstdlib>
#include <sstream>

namespace orvyn::sysinfo {
namespace {

// The highest user address x86-64 hands a process with four-level page tables.
constexpr uint64_t kUserAddressSpace = 0x7FFFFFFFF000ull;

std::optional<std::string> SystemDefaultLocale(const ProbeFiles& files) {
  for (const char* path : {"/etc/default/locale", "/etc/locale.conf"}) {
    auto text = files.Read(path);
    if (!text)
      continue;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line)) {
      line = Trim(line);
      if (line.rfind("LANG=", 0) != 0)
        continue;
      std::string value = line.substr(5);
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
      if (!value.empty())
        return value;
    }
  }
  return std::nullopt;
}

std::string FirstSet(const EnvironmentLookup& environment, std::initializer_list<const char*> names,
                     const std::string& fallback) {
  for (const char* name : names) {
    if (auto value = environment(name); value && !value->empty())
      return *value;
  }
  return fallback;
}

// A "Key:   <n> kB" line of /proc/meminfo in bytes.
std::optional<uint64_t> MeminfoBytes(const std::string& text, const std::string& key) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + ":", 0) != 0)
      continue;
    std::istringstream value(line.substr(key.size() + 1));
    uint64_t kilobytes = 0;
    if (value >> kilobytes)
      return kilobytes * 1024;
  }
  return std::nullopt;
}

}  // namespace

EnvironmentLookup ProcessEnvironment() {
  return [](const char* name) -> std::optional<std::string> {
    if (const char* value = std::getenv(name))
      return std::string(value);
    return std::nullopt;
  };
}

Utf8String BiosText(const ProbeFiles& files) {
  std::string vendor = files.ReadLine("/sys/class/dmi/id/bios_vendor");
  std::string version = files.ReadLine("/sys/class/dmi/id/bios_version");
  std::string date = files.ReadLine("/sys/class/dmi/id/bios_date");
  std::string text = vendor;
  if (!version.empty())
    text += (text.empty() ? "" : " ") + version;
  if (!date.empty())
    text += (text.empty() ? "(" : " (") + date + ")";
  return Utf8String(text.c_str());
}

Utf8String LanguageText(const ProbeFiles& files, const EnvironmentLookup& environment) {
  std::string system = SystemDefaultLocale(files).value_or("C");
  std::string messages = FirstSet(environment, {"LC_ALL", "LC_MESSAGES", "LANG"}, system);
  std::string formats = FirstSet(environment, {"LC_ALL", "LC_NUMERIC", "LANG"}, system);
  return Utf8String((messages + " (Regional Setting: " + formats + ")").c_str());
}

uint64_t ProcessAddressSpace() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      limit.rlim_cur < kUserAddressSpace)
    return limit.rlim_cur;
  return kUserAddressSpace;
}

MemoryTotals ReadMemoryTotals(const ProbeFiles& files, uint64_t addressSpace) {
  MemoryTotals totals;
  totals.virtualSpace = addressSpace;
  auto text = files.Read("/proc/meminfo");
  if (!text)
    return totals;
  totals.physical = MeminfoBytes(*text, "MemTotal").value_or(0);
  totals.pageFile = totals.physical + MeminfoBytes(*text, "SwapTotal").value_or(0);
  return totals;
}

}  // namespace orvyn::sysinfo
