#pragma once
// The page side's view of this machine and install: the launcher's paths and configuration, the
// Direct3D 11 check, the installed version files, the patch client and the agent text.
#include "launcher/core/launcher_context.h"
#include "launcher/window/page_environment.h"

namespace orvyn::launcher {

class ProcessPageEnvironment final : public PageEnvironment {
 public:
  explicit ProcessPageEnvironment(LauncherContext& context) : m_context(context) {}

  bool IsDx11Available() override;
  bool IsDx11Enabled() override;
  bool TrialClientExists() override;
  uint32_t InstalledExpansionMask() override;
  int32_t HighestInstalledExpansion() override;
  std::string BuildRevision() override;
  std::string LauncherFolder() override;
  void SetPatchClientRegion(int32_t region) override;
  void SetPatchClientSessionId(const std::string& sessionId) override;
  std::string UserAgent() override;
  [[noreturn]] void ExitProcess(int code) override;

 private:
  std::string GameFolder() const;

  LauncherContext& m_context;
};

}  // namespace orvyn::launcher
