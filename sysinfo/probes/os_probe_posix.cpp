/*
 * Builds the operating system text from two inputs: a distribution name parsed out of os-release
 * and the kernel's answer to uname. ReadOsPrettyName reads through ProbeFiles, while GetKernelName
 * asks the running kernel directly, so a fixture root changes the first but not the second. A
 * caller passes both results to OperatingSystemText and can turn to GetOsNameFallback when that
 * text comes back empty.
 */
#include "sysinfo/probes/os_probe.h"

#include <sys/utsname.h>

#include <map>
#include <sstream>

namespace orvyn::sysinfo {
namespace {

// A shell-style value: quotes removed, backslash escapes undone.
std::string Unquote(std::string value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    std::string out;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
      // The bound keeps the skip short of the closing quote. In "a\"b" the backslash at index 2
      // moves i to the quote at 3, giving a"b; a backslash right before the closing quote is kept
      // as text.
      if (value[i] == '\\' && i + 2 < value.size())
        ++i;
      out += value[i];
    }
    return out;
  }
  return value;
}

std::map<std::string, std::string> ParseOsRelease(const std::string& text) {
  std::map<std::string, std::string> values;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    size_t equals = line.find('=');
    if (line.empty() || line[0] == '#' || equals == std::string::npos)
      continue;
    // A key that appears twice keeps its last value.
    values[line.substr(0, equals)] = Unquote(line.substr(equals + 1));
  }
  return values;
}

std::string KernelText(const KernelName& kernel) {
  return kernel.sysname + " " + kernel.release + " " + kernel.machine;
}

}  // namespace

std::optional<KernelName> GetKernelName() {
  utsname name{};
  // The strings are copied out of the local buffer, so the result does not depend on it.
  if (::uname(&name) != 0)
    return std::nullopt;
  return KernelName{name.sysname, name.release, name.machine};
}

std::string ReadOsPrettyName(const ProbeFiles& files) {
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    auto text = files.Read(path);
    if (!text)
      continue;
    // The first file that can be read decides; the second path is tried only when the first cannot
    // be opened.
    auto values = ParseOsRelease(*text);
    // Indexing adds an empty string for a missing key, so absent and empty values are treated
    // alike.
    if (!values["PRETTY_NAME"].empty())
      return values["PRETTY_NAME"];
    std::string name = values["NAME"];
    if (!values["VERSION"].empty())
      name += (name.empty() ? "" : " ") + values["VERSION"];
    return name;
  }
  return std::string();
}

Utf8String OperatingSystemText(const std::string& prettyName,
                               const std::optional<KernelName>& kernel) {
  if (prettyName.empty())
    return Utf8String();
  std::string text = prettyName;
  if (kernel)
    text += " (" + KernelText(*kernel) + ")";
  return Utf8String(text.c_str());
}

Utf8String GetOsNameFallback(const std::optional<KernelName>& kernel) {
  if (!kernel)
    return Utf8String(SYSTEM_UNKNOWN);
  return Utf8String(KernelText(*kernel).c_str());
}

}  // namespace orvyn::sysinfo
