#pragma once
// What a gathered report must look like whatever the machine: its sections under their headers in
// order, and each section's lines in their form. The tests of the real probes and of the real
// program check a report with it.
#include <map>
#include <string>
#include <vector>

namespace orvyn::sysinfo::testing {

struct ReportShape {
  // Each section's lines (without their line feeds), by the title of its header.
  std::map<std::string, std::vector<std::string>> sections;
  // What is not as it should be; empty for a well-formed report.
  std::vector<std::string> faults;
};

// `withMac`: whether the report comes from under the wrapper, which adds its section at the end.
ReportShape CheckReportShape(const std::string& report, bool withMac = false);

}  // namespace orvyn::sysinfo::testing
