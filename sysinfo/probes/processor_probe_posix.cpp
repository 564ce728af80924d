/*
 * Derives the processor text from /proc/cpuinfo and the core counts from sysfs. Both counts start
 * from OnlineCpus, so they cover the same processors, while ProcessorText does its own counting
 * and may differ from them.
 */
#include "sysinfo/probes/processor_probe.h"

#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace orvyn::sysinfo {
namespace {

// "0-3,5,7-8" → the listed numbers.
std::vector<uint32_t> ParseCpuList(const std::string& text) {
  std::vector<uint32_t> cpus;
  std::istringstream in(text);
  std::string range;
  while (std::getline(in, range, ',')) {
    range = Trim(range);
    if (range.empty())
      continue;
    size_t dash = range.find('-');
    try {
      uint32_t first = static_cast<uint32_t>(std::stoul(range.substr(0, dash)));
      // A single number is a range of one: "5" gives first and last both 5, while "0-3" gives 0
      // and 3.
      uint32_t last = dash == std::string::npos
                          ? first
                          : static_cast<uint32_t>(std::stoul(range.substr(dash + 1)));
      // The second condition limits a range to 65536 entries and also ends the loop when last is
      // the largest uint32_t, which cpu could never exceed. A reversed range such as "3-1" adds
      // nothing.
      for (uint32_t cpu = first; cpu <= last && cpu - first < 65536; ++cpu)
        cpus.push_back(cpu);
    } catch (const std::exception&) {
      // One unreadable number drops the whole list, including ranges already parsed, which sends
      // OnlineCpus to the folder names.
      return {};
    }
  }
  return cpus;
}

std::vector<uint32_t> OnlineCpus(const ProbeFiles& files) {
  std::vector<uint32_t> cpus = ParseCpuList(files.ReadLine("/sys/devices/system/cpu/online"));
  if (!cpus.empty())
    return cpus;
  for (const auto& name : files.List("/sys/devices/system/cpu")) {
    // Accepts "cpu0" and "cpu12" but not "cpufreq" or "cpuidle". The length test keeps a bare
    // "cpu" away from stoul, which would throw on the empty rest.
    if (name.size() > 3 && name.compare(0, 3, "cpu") == 0 &&
        name.find_first_not_of("0123456789", 3) == std::string::npos)
      cpus.push_back(static_cast<uint32_t>(std::stoul(name.substr(3))));
  }
  return cpus;
}

}  // namespace

Utf8String ProcessorText(const ProbeFiles& files) {
  auto text = files.Read("/proc/cpuinfo");
  if (!text)
    return Utf8String();
  std::istringstream in(*text);
  std::string line;
  std::string model;
  uint32_t count = 0;
  while (std::getline(in, line)) {
    size_t colon = line.find(':');
    if (colon == std::string::npos)
      continue;
    std::string key = Trim(line.substr(0, colon));
    // Each "processor" line is one CPU, and the first non-empty model name stands for all of them.
    // Two such blocks naming "Example CPU" give "Example CPU (2 CPUs)".
    if (key == "processor")
      ++count;
    else if (key == "model name" && model.empty())
      model = Trim(line.substr(colon + 1));
  }
  if (model.empty())
    return Utf8String();
  return Utf8String((model + " (" + std::to_string(count) + " CPUs)").c_str());
}

uint32_t CountLogicalCores(const ProbeFiles& files) {
  return static_cast<uint32_t>(OnlineCpus(files).size());
}

uint32_t CountPhysicalCores(const ProbeFiles& files) {
  // Hardware threads of one core share a pair and collapse in the set: four CPUs with pairs (0,0),
  // (0,0), (0,1), (0,1) count as 2.
  std::set<std::pair<std::string, std::string>> cores;
  for (uint32_t cpu : OnlineCpus(files)) {
    std::string topology = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/";
    std::string package = files.ReadLine(topology + "physical_package_id");
    std::string core = files.ReadLine(topology + "core_id");
    // One missing core_id makes the whole count unknown rather than too low. A missing package id
    // is tolerated and stays an empty string in the pair.
    if (core.empty())
      return 0;
    cores.insert({package, core});
  }
  return static_cast<uint32_t>(cores.size());
}

}  // namespace orvyn::sysinfo
