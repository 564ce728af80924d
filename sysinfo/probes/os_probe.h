#pragma once
// The operating system's name: the distribution's own name (os-release) with the kernel's, else
// the kernel's alone.
#include <optional>
#include <string>

#include "sysinfo/probes/probe_files.h"
#include "sysinfo/report/system_facts.h"

namespace orvyn::sysinfo {

struct KernelName {
  std::string sysname;  // "Linux"
  std::string release;  // "6.1.0-18-amd64"
  std::string machine;  // "x86_64"
};

std::optional<KernelName> GetKernelName();

// PRETTY_NAME of /etc/os-release (else /usr/lib/os-release), else NAME and VERSION; empty when
// neither file says.
std::string ReadOsPrettyName(const ProbeFiles& files);

// "<distribution> (<kernel name> <release> <machine>)"; empty without a distribution name.
Utf8String OperatingSystemText(const std::string& prettyName,
                               const std::optional<KernelName>& kernel);

// "<kernel name> <release> <machine>", or SYSTEM_UNKNOWN when the kernel cannot be asked.
Utf8String GetOsNameFallback(const std::optional<KernelName>& kernel);

}  // namespace orvyn::sysinfo
