/*
 * Decides whether a process or a window belongs to a peer, by process id first and by resolved
 * program path second. Sender questions take the id from the frame being handled and end in
 * IsExpectedProcess; window questions start from the window's owner in IsPeerWindow, which is
 * stricter once the started id is known. Started ids are read from m_links on each call, so one
 * recorded later counts from the next question on.
 */
#include "launcher/links/peer_identity.h"

#include "launcher/links/program_path.h"
#include "platform/ipc/send_copy_data.h"

namespace orvyn::launcher {
namespace {

std::string Resolved(const std::string& path) {
  return path.empty() ? std::string() : ResolvedProgramPath(path);
}

// Whether the process is the one started or runs one of the programs (resolved paths; empty ones
// never match).
bool RunsOneOf(pid_t process, pid_t startedProcess, const std::string& running,
               const std::vector<std::string>& programs) {
  // A started id of 0 or less means none is known, so it must never match.
  if (startedProcess > 0 && process == startedProcess)
    return true;
  // A process whose program cannot be read matches nothing by path.
  if (running.empty())
    return false;
  for (const std::string& program : programs) {
    if (!program.empty() && program == running)
      return true;
  }
  return false;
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
  return ProgramOfRunningProcess(process);
}

// Static, so it resolves the programs afresh on each call instead of using the cache.
bool ProcessPeerCheck::IsExpectedPeer(const std::optional<platform::PeerCredentials>& sender,
                                      pid_t startedProcess,
                                      const std::vector<std::string>& programs) {
  if (!sender || sender->pid <= 0)
    return false;
  std::vector<std::string> resolved;
  for (const std::string& program : programs)
    resolved.push_back(Resolved(program));
  return RunsOneOf(sender->pid, startedProcess, ProgramOfProcess(sender->pid), resolved);
}

std::vector<std::string> ProcessPeerCheck::Resolve(const std::vector<std::string>& programs) const {
  std::vector<std::string> resolved;
  const std::lock_guard<std::mutex> lock(m_resolvedMutex);
  for (const std::string& program : programs) {
    // Creates an empty entry on first use. Empty means not resolved yet, so it is tried again on
    // the next call, and a program that appears later is still found.
    std::string& known = m_resolved[program];
    if (known.empty())
      known = Resolved(program);
    resolved.push_back(known);
  }
  return resolved;
}

bool ProcessPeerCheck::IsExpectedProcess(pid_t process, pid_t startedProcess,
                                         const std::vector<std::string>& programs) const {
  if (process <= 0)
    return false;
  // Tested first, so a match by id needs neither the process's path nor the cache's lock.
  if (startedProcess > 0 && process == startedProcess)
    return true;
  // The id has already failed to match, so 0 leaves the program path to decide.
  return RunsOneOf(process, 0, ProgramOfProcess(process), Resolve(programs));
}

// Without a current sender the answer is no.
bool ProcessPeerCheck::IsFromUpdater() {
  const std::optional<platform::PeerCredentials> sender = platform::CurrentCopyDataSender();
  return sender && IsUpdaterProcess(sender->pid);
}

bool ProcessPeerCheck::IsUpdaterProcess(pid_t process) const {
  return IsExpectedProcess(process, m_links.updaterProcessId.load(), m_updaterPrograms);
}

bool ProcessPeerCheck::IsPeerProcess(pid_t process) const {
  return IsUpdaterProcess(process) ||
         IsExpectedProcess(process, m_links.gameProcessId.load(), m_clientPrograms);
}

bool ProcessPeerCheck::IsPeerWindow(platform::WindowHandle window, pid_t startedProcess,
                                    const std::vector<std::string>& programs) const {
  const std::optional<pid_t> process = platform::GetWindowProcessId(window);
  if (!process || *process <= 0)
    return false;
  // A known id settles it alone: if process 400 was started, a window of process 500 is refused
  // even when 500 runs the same program. The path counts only while no id is known.
  if (startedProcess > 0)
    return *process == startedProcess;
  return IsExpectedProcess(*process, 0, programs);
}

bool ProcessPeerCheck::IsUpdaterWindow(platform::WindowHandle window) {
  return IsPeerWindow(window, m_links.updaterProcessId.load(), m_updaterPrograms);
}

bool ProcessPeerCheck::IsGameClientWindow(platform::WindowHandle window) {
  return IsPeerWindow(window, m_links.gameProcessId.load(), m_clientPrograms);
}

bool ProcessPeerCheck::IsFromGameClient() {
  const std::optional<platform::PeerCredentials> sender = platform::CurrentCopyDataSender();
  return sender && IsExpectedProcess(sender->pid, m_links.gameProcessId.load(), m_clientPrograms);
}

}  // namespace orvyn::launcher
