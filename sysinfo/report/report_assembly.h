#pragma once
// The report text from a facts record: six sections, each under its own header, joined in a fixed
// order. Pure: the same facts always give the same bytes.
#include "sysinfo/report/system_facts.h"

namespace orvyn::sysinfo {

struct ReportSections {
  Utf8String product;
  Utf8String system;
  Utf8String application;
  Utf8String install;
  Utf8String process;
  Utf8String mac;  // empty without the wrapper
};

struct AssembledReport {
  ReportSections sections;
  Utf8String report;
};

// "\n\n-=-=-=-=-=-=- <title> -=-=-=-=-=-=-\n\n".
Utf8String SectionHeader(const char* title);

Utf8String BuildProductSection(const SystemFacts& facts);
Utf8String BuildSystemSection(const SystemFacts& facts);
Utf8String BuildApplicationSection(const SystemFacts& facts);
Utf8String BuildInstallSection(const SystemFacts& facts);
Utf8String BuildProcessSection(const SystemFacts& facts);
Utf8String BuildMacSection(const SystemFacts& facts);

Utf8String ConcatText(const Utf8String& first, const Utf8String& second);

// Builds every section, then joins product, system, application, install, process and Mac.
AssembledReport AssembleReport(const SystemFacts& facts);

}  // namespace orvyn::sysinfo
