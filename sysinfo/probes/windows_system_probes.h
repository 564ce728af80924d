#pragma once
// The report's probes on a Windows machine, behind the same seam as the Linux ones.
#include "platform/system/registry.h"
#include "platform/wrapper/wrapper_entry_points.h"
#include "sysinfo/report/report_state.h"

namespace orvyn::sysinfo {

struct WindowsProbeSources {
  platform::Registry registry = platform::Registry::Default();
  platform::WrapperEntryPoints* wrapper = nullptr;  // the current one when null
};

class WindowsSystemProbes : public SystemProbes {
 public:
  explicit WindowsSystemProbes(WindowsProbeSources sources = WindowsProbeSources());

  DiagnosticsFacts QueryDxDiag() override;
  void GatherOtherFacts(SystemFacts& facts) override;

 private:
  WindowsProbeSources m_sources;
};

}  // namespace orvyn::sysinfo
