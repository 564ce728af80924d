#include "launcher/links/peer_identity.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

namespace orvyn::launcher {
namespace {

std::string Resolved(const std::string& path) {
  char resolved[PATH_MAX];
  if (path.empty() || ::realpath(path.c_str(), resolved) == nullptr)
    return {};
  return resolved;
}

}  // namespace

ProcessPeerCheck::ProcessPeerCheck(PeerLinkState& links, std::vector<std::string> updaterPrograms,
                                   std::vector<std::string> clientPrograms)
    : m_links(links),
      m_updaterPrograms(std::move(updaterPrograms)),
      m_clientPrograms(std::move(clientPrograms)) {}

std::string ProcessPeerCheck::ProgramOfProcess(pid_t process) {
  if (process <= 0)
    return {};
  char target[PATH_MAX];
  const std::string link = "/proc/" + std::to_string(process) + "/exe";
  const ssize_t length = ::readlink(link.c_str(), target, sizeof(target) - 1);
  if (length <= 0)
    return {};
  return std::string(target, static_cast<size_t>(length));
}

bool ProcessPeerCheck::IsExpectedPeer(const std::optional<platform::PeerCredentials>& sender,
                                      pid_t startedProcess,
                                      const std::vector<std::string>& programs) {
  if (!sender || sender->pid <= 0)
    return false;
  if (startedProcess > 0 && sender->pid == startedProcess)
    return true;
  const std::string running = ProgramOfProcess(sender->pid);
  if (running.empty())
    return false;
  for (const std::string& program : programs) {
    const std::string expected = Resolved(program);
    if (!expected.empty() && expected == running)
      return true;
  }
  return false;
}

bool ProcessPeerCheck::IsFromUpdater() {
  return IsExpectedPeer(platform::CurrentCopyDataSender(), m_links.updaterProcessId.load(),
                        m_updaterPrograms);
}

bool ProcessPeerCheck::IsUpdaterProcess(pid_t process) const {
  return IsExpectedPeer(platform::PeerCredentials{process, 0, 0}, m_links.updaterProcessId.load(),
                        m_updaterPrograms);
}

bool ProcessPeerCheck::IsPeerProcess(pid_t process) const {
  const platform::PeerCredentials sender{process, 0, 0};
  return IsExpectedPeer(sender, m_links.updaterProcessId.load(), m_updaterPrograms) ||
         IsExpectedPeer(sender, m_links.gameProcessId.load(), m_clientPrograms);
}

bool ProcessPeerCheck::IsFromGameClient() {
  return IsExpectedPeer(platform::CurrentCopyDataSender(), m_links.gameProcessId.load(),
                        m_clientPrograms);
}

}  // namespace orvyn::launcher
