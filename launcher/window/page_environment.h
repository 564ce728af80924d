#pragma once
// What the page side reads of the machine and the install, and what it changes outside the
// launcher window: the Direct3D 11 check, the installed expansions, the trial client, the build
// revision, the patch client's login values, the browser's agent text and the end of the process.
#include <cstdint>
#include <string>

namespace orvyn::launcher {

class PageEnvironment {
 public:
  virtual ~PageEnvironment() = default;
  virtual bool IsDx11Available() = 0;
  // Available, and DX11Enabled is 1.
  virtual bool IsDx11Enabled() = 0;
  // The character-creation client for the DirectX choice exists as a file.
  virtual bool TrialClientExists() = 0;
  // Bit n - 1 for each installed expansion n of 1..32.
  virtual uint32_t InstalledExpansionMask() = 0;
  virtual int32_t HighestInstalledExpansion() = 0;
  virtual std::string BuildRevision() = 0;
  // The launcher's own folder, where the two tools are.
  virtual std::string LauncherFolder() = 0;
  virtual void SetPatchClientRegion(int32_t region) = 0;
  virtual void SetPatchClientSessionId(const std::string& sessionId) = 0;
  virtual std::string UserAgent() = 0;
  // Ends the process at once, without any shutdown step.
  virtual void ExitProcess(int code) = 0;
};

}  // namespace orvyn::launcher
