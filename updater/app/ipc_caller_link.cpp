#include "updater/app/ipc_caller_link.h"

namespace orvyn::updater {

IpcCallerLink::IpcCallerLink(platform::WindowHandle callerWindow) : m_callerWindow(callerWindow) {
  // Learnt before any frame can arrive; a caller not listening yet is asked again later.
  CallerProcess();
}

bool IpcCallerLink::Listen(platform::WindowHandle updaterWindow) {
  m_sender.SetWindow(updaterWindow);
  m_endpoint = platform::CopyDataEndpoint::Open(updaterWindow, UPDATER_WINDOW_CLASS);
  if (!m_endpoint)
    return false;
  for (uint64_t type : CALLER_COMMAND_TYPES) {
    const RecordSizeRange sizes = *CallerCommandSizes(type);
    platform::FrameRule rule = platform::FrameRule::Between(sizes.minimum, sizes.maximum);
    m_endpoint->SetFrameRule(type, sizes.emptyAllowed ? rule.OrEmpty() : rule);
  }
  // Frames of other processes are refused before they reach the window's thread, so that a flood
  // of them cannot hold up the caller's; a stop is heard from anyone.
  m_endpoint->SetAcceptRule([this](const platform::PeerCredentials& sender) {
    const pid_t caller = m_knownCaller.load();
    return caller == 0 || sender.pid == caller;
  });
  m_endpoint->AcceptFromAnyProcess(UPDATER_LINK_STOP);
  return true;
}

void IpcCallerLink::Close() {
  m_endpoint.reset();
}

bool IpcCallerLink::Send(CallerLinkType type, platform::WParam wParam, const RecordBytes& record) {
  if (m_callerWindow == platform::NULL_WINDOW)
    return false;
  // Bounded: a caller whose window thread does not take the frame in time is given up.
  return m_sender.Send(m_callerWindow, wParam, type, record).has_value();
}

bool IpcCallerLink::IsFromCaller() {
  const std::optional<platform::PeerCredentials> sender = platform::CurrentCopyDataSender();
  const std::optional<pid_t> caller = CallerProcess();
  return sender && caller && sender->pid == *caller;
}

bool IpcCallerLink::HasCallerEnded() {
  if (m_callerWindow == platform::NULL_WINDOW)
    return false;
  // A caller that ended before its process could be learnt, or just as it was, leaves no
  // process to watch; its window has gone with it.
  if (!CallerProcess() || !m_callerWatch.IsWatching())
    return platform::IsWindowGone(m_callerWindow);
  return m_callerWatch.HasEnded();
}

std::optional<pid_t> IpcCallerLink::CallerProcess() {
  if (!m_callerProcess && m_callerWindow != platform::NULL_WINDOW) {
    m_callerProcess = platform::GetWindowProcessId(m_callerWindow);
    if (m_callerProcess) {
      m_callerWatch = platform::ProcessWatch(*m_callerProcess);
      m_knownCaller = *m_callerProcess;
    }
  }
  return m_callerProcess;
}

}  // namespace orvyn::updater
