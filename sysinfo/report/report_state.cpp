#include "sysinfo/report/report_state.h"

namespace orvyn::sysinfo {

bool IsNotAvailableText(const Utf8String& text) {
  for (const char* word : NOT_AVAILABLE_WORDS) {
    if (text == word)
      return true;
  }
  return false;
}

DiagnosticsFacts QueryDxDiagWithRetries(SystemProbes& probes, platform::Sleeper& sleeper) {
  DiagnosticsFacts diagnostics = probes.QueryDxDiag();
  for (uint32_t wait : DIAGNOSTICS_RETRY_WAITS_MS) {
    if (!IsNotAvailableText(diagnostics.processor))
      break;
    sleeper.SleepMs(wait);
    diagnostics = probes.QueryDxDiag();
  }
  return diagnostics;
}

void ReportState::GatherSystemReport(SystemProbes& probes, platform::Sleeper& sleeper) {
  SystemFacts facts;
  facts.diagnostics = QueryDxDiagWithRetries(probes, sleeper);
  probes.GatherOtherFacts(facts);
  SetFacts(facts);
}

void ReportState::SetFacts(const SystemFacts& facts) {
  m_facts = facts;
  m_assembled = AssembleReport(m_facts);
}

}  // namespace orvyn::sysinfo
