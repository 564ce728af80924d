#pragma once
// Who sent the WM_COPYDATA being handled. The launcher hears the updater's reports only from the
// updater's process and the character-creation client's only from the client's: the process it
// started (its id is recorded when the start returns), or a process running one of the expected
// programs (which also covers the moment between the start and the id being recorded).
//
// A hello or register record names the window that the launcher pings from then on. On Windows
// the sender of a frame is only the process of the window its wParam names, and any program of
// the desktop may name any window there; so the window a record names is taken only when it is
// one of the started peer's own (of the process started, once its id is known, else of one
// running the expected program): a forged record cannot turn the pings to another window.
#include <sys/types.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "launcher/core/peer_link_state.h"
#include "platform/ipc/copy_data_endpoint.h"

namespace orvyn::launcher {

class PeerCheck {
 public:
  virtual ~PeerCheck() = default;
  virtual bool IsFromUpdater() = 0;
  virtual bool IsFromGameClient() = 0;
  // Whether a window named in a record belongs to that peer.
  virtual bool IsUpdaterWindow(platform::WindowHandle window) = 0;
  virtual bool IsGameClientWindow(platform::WindowHandle window) = 0;
};

class ProcessPeerCheck final : public PeerCheck {
 public:
  ProcessPeerCheck(PeerLinkState& links, std::vector<std::string> updaterPrograms,
                   std::vector<std::string> clientPrograms);

  bool IsFromUpdater() override;
  bool IsFromGameClient() override;
  bool IsUpdaterWindow(platform::WindowHandle window) override;
  bool IsGameClientWindow(platform::WindowHandle window) override;
  // Whether a process may be the updater: the one started, or one running its copy.
  bool IsUpdaterProcess(pid_t process) const;
  // Whether a process may be either peer: nothing else is heard at all.
  bool IsPeerProcess(pid_t process) const;

  // The rule itself, for a known sender.
  static bool IsExpectedPeer(const std::optional<platform::PeerCredentials>& sender,
                             pid_t startedProcess, const std::vector<std::string>& programs);
  // The program a process runs (its resolved path); empty when it cannot be read.
  static std::string ProgramOfProcess(pid_t process);

 private:
  // The programs with their links resolved, once each can be (the updater's copy appears
  // later): the endpoint's listener asks for every frame of every process.
  std::vector<std::string> Resolve(const std::vector<std::string>& programs) const;
  bool IsExpectedProcess(pid_t process, pid_t startedProcess,
                         const std::vector<std::string>& programs) const;
  bool IsPeerWindow(platform::WindowHandle window, pid_t startedProcess,
                    const std::vector<std::string>& programs) const;

  PeerLinkState& m_links;
  std::vector<std::string> m_updaterPrograms;
  std::vector<std::string> m_clientPrograms;
  mutable std::mutex m_resolvedMutex;
  mutable std::map<std::string, std::string> m_resolved;
};

}  // namespace orvyn::launcher
