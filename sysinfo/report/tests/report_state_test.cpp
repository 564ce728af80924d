#include "sysinfo/report/report_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvyn::sysinfo {
namespace {

// A diagnostics pass that answers its processor texts from a script, one per pass.
class ScriptedProbes : public SystemProbes {
 public:
  explicit ScriptedProbes(std::vector<std::string> processors) : m_processors(processors) {}

  DiagnosticsFacts QueryDxDiag() override {
    DiagnosticsFacts facts;
    size_t pass = m_passes++;
    facts.processor = m_processors[std::min(pass, m_processors.size() - 1)].c_str();
    return facts;
  }
  void GatherOtherFacts(SystemFacts& facts) override { facts.logicalCores = 2; }

  size_t Passes() const { return m_passes; }

 private:
  std::vector<std::string> m_processors;
  size_t m_passes = 0;
};

TEST(QueryDxDiagWithRetries, RepeatsWithDoublingWaitsWhileTheProcessorIsNotAvailable) {
  const struct {
    std::vector<std::string> processors;
    size_t passes;
    uint32_t waitedMs;
    std::string result;
  } cases[] = {
      {{"Example CPU"}, 1, 0, "Example CPU"},
      {{"Not Available", "Example CPU"}, 2, 500, "Example CPU"},
      {{"利用不可", "Non disponible", "Nicht verfügbar", "Example CPU"}, 4, 3500, "Example CPU"},
      // The fourth repeat stands whatever it says.
      {{"Not Available"}, 5, 7500, "Not Available"},
      // Only the exact word counts.
      {{"Not Available yet"}, 1, 0, "Not Available yet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.processors.front());
    ScriptedProbes probes(c.processors);
    platform::ManualClock clock;
    DiagnosticsFacts facts = QueryDxDiagWithRetries(probes, clock);
    EXPECT_EQ(probes.Passes(), c.passes);
    EXPECT_EQ(clock.TickCount(), c.waitedMs);
    EXPECT_EQ(std::string(facts.processor.CStr()), c.result);
  }
}

TEST(ReportState, GatheringFillsTheFactsAndKeepsACopyOfTheText) {
  ScriptedProbes probes({"Not Available", "Example CPU"});
  platform::ManualClock clock;
  ReportState state;
  state.GatherSystemReport(probes, clock);
  EXPECT_EQ(state.Facts().logicalCores, 2u);
  Utf8String report = state.GetReportText();
  EXPECT_NE(std::string(report.CStr()).find("SYSTEM_CPU\tExample CPU\n"), std::string::npos);
  report.AppendText("changed");
  EXPECT_NE(state.GetReportText(), report);
}

}  // namespace
}  // namespace orvyn::sysinfo
