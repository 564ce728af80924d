#pragma once
// Gathering the report: the diagnostics pass, repeated while it says the processor is not
// available yet, then every other probe, then the text.
#include <array>
#include <cstdint>

#include "platform/core/clock.h"
#include "sysinfo/report/report_assembly.h"
#include "sysinfo/report/system_facts.h"

namespace orvyn::sysinfo {

// The words the diagnostics put in place of a value that is not ready, in the order tested.
inline constexpr std::array<const char*, 4> NOT_AVAILABLE_WORDS = {
    "利用不可", "Not Available", "Non disponible", "Nicht verfügbar"};
// The waits before each repeated diagnostics pass; the last pass stands whatever it says.
inline constexpr std::array<uint32_t, 4> DIAGNOSTICS_RETRY_WAITS_MS = {500, 1000, 2000, 4000};

class SystemProbes {
 public:
  virtual ~SystemProbes() = default;
  virtual DiagnosticsFacts QueryDxDiag() = 0;
  // Everything but the diagnostics.
  virtual void GatherOtherFacts(SystemFacts& facts) = 0;
};

bool IsNotAvailableText(const Utf8String& text);

DiagnosticsFacts QueryDxDiagWithRetries(SystemProbes& probes, platform::Sleeper& sleeper);

class ReportState {
 public:
  virtual ~ReportState() = default;

  // Fills the facts and builds the report; always succeeds.
  void GatherSystemReport(SystemProbes& probes, platform::Sleeper& sleeper);
  // Builds the report from facts gathered elsewhere.
  void SetFacts(const SystemFacts& facts);

  const SystemFacts& Facts() const { return m_facts; }
  const ReportSections& Sections() const { return m_assembled.sections; }
  Utf8String GetReportText() const { return m_assembled.report; }

 private:
  SystemFacts m_facts;
  AssembledReport m_assembled;
};

}  // namespace orvyn::sysinfo
