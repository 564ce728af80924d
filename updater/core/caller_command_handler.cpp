/*
 * Turns messages received from the caller window into calls on the task, the startup values and
 * the host. Handle checks the sender, then the type with its record size, and only then decodes
 * the record and passes it to the method for that type. The task may be null: requests meant for
 * it then do nothing, while heartbeats and version writes are still answered. Heartbeats leave
 * their tick count behind, from which IsCallerSilent judges whether the caller is still there.
 */
#include "updater/core/caller_command_handler.h"

#include "foundation/errors/error_code_stack.h"
#include "updater/core/requested_version_file.h"
#include "updater/core/updater_task.h"

namespace orvyn::updater {

CallerCommandHandler::CallerCommandHandler(UpdaterStartup& startup, UpdaterTask* task,
                                           CallerCommandHost& host, const platform::Clock& clock)
    : m_startup(startup),
      m_task(task),
      m_host(host),
      m_clock(clock),
      m_createdAt(clock.TickCount()) {}

bool CallerCommandHandler::Handle(const CallerCommand& command) {
  // The sender is checked before anything of the record is read; a stop passes from other senders
  // too.
  if (!command.fromCaller && command.type != UPDATER_LINK_STOP)
    return false;
  if (!IsAcceptedCallerCommand(command.type, command.record.size()))
    return false;
  const bool hasRecord = !command.record.empty();
  switch (command.type) {
    case UPDATER_LINK_QUIT:
      OnCallerQuit();
      return true;
    case UPDATER_LINK_CANCEL:
      OnCallerCancel();
      return true;
    case UPDATER_LINK_STOP:
      OnCallerStop();
      return true;
    case UPDATER_LINK_GAME_VERSION: {
      if (!hasRecord) {
        // Without a record the message still counts as handled, though the null makes the method
        // return at once and no install starts.
        OnCallerGameVersion(nullptr);
        return true;
      }
      std::optional<GameVersionRecord> record = GameVersionRecord::Decode(command.record);
      if (!record)
        return false;
      OnCallerGameVersion(&*record);
      return true;
    }
    case UPDATER_LINK_WRITE_VERSION: {
      if (!hasRecord) {
        HandleWriteVersionRequest(nullptr);
        return true;
      }
      std::optional<VersionWriteRequest> request = VersionWriteRequest::Decode(command.record);
      if (!request)
        return false;
      HandleWriteVersionRequest(&*request);
      return true;
    }
    case UPDATER_LINK_HEARTBEAT: {
      // A record that does not decode is passed on as null: the heartbeat still counts and gets
      // its reply, and only its priority request is lost.
      std::optional<HeartbeatRecord> record;
      if (hasRecord)
        record = HeartbeatRecord::Decode(command.record);
      OnCallerHeartbeat(record ? &*record : nullptr);
      return true;
    }
    default:
      return false;
  }
}

void CallerCommandHandler::OnCallerQuit() {
  m_host.PostQuit();
}

void CallerCommandHandler::OnCallerCancel() {
  if (m_task)
    m_task->RequestCancel();
}

void CallerCommandHandler::OnCallerGameVersion(const GameVersionRecord* record) {
  if (!record)
    return;
  // A version that does not fit leaves the previous one; the install starts all the same.
  m_startup.SetGameVersion(record->version.c_str());
  if (m_task)
    m_task->StartGameInstall();
}

void CallerCommandHandler::OnCallerStop() {
  if (m_task)
    m_task->Stop();
}

void CallerCommandHandler::OnCallerHeartbeat(const HeartbeatRecord* record) {
  if (record && m_task) {
    // A request that is neither of the two leaves the priority as it is.
    if (record->priorityRequest == HeartbeatRecord::PRIORITY_LOWER)
      m_task->LowerPriority();
    else if (record->priorityRequest == HeartbeatRecord::PRIORITY_NORMAL)
      m_task->RestorePriority();
  }
  m_lastHeartbeat = m_clock.TickCount();
  m_heartbeatSeen = true;
  m_host.ReplyToCaller(UPDATER_LINK_HEARTBEAT_REPLY, {});
}

void CallerCommandHandler::HandleWriteVersionRequest(const VersionWriteRequest* request) {
  if (!request)
    return;
  const int32_t result = WriteRequestedVersionFile(
      request->expansion, request->folder, request->version, m_startup.Values().targetFolder);
  // The caller gets 0 or this one code, whatever the reason the write failed.
  const uint32_t code = result == VERSION_WRITE_DONE ? 0 : ERR_VERSION_WRITE_REQUEST_FAILED;
  // A failure is the caller's to report; none of its codes may reach a later box of this thread.
  foundation::ErrorCodeStack::Clear();
  m_host.ReplyToCaller(UPDATER_LINK_WRITE_VERSION_RESULT, VersionWriteResult{code}.Encode());
}

bool CallerCommandHandler::IsCallerSilent(uint32_t limitMs) const {
  // The flag, not a tick count of 0, tells that no heartbeat has come, since 0 is also a valid
  // tick count. With a limit of 10000, exactly 10000 ms is not yet silence.
  return m_clock.TickCount() - (m_heartbeatSeen ? m_lastHeartbeat : m_createdAt) > limitMs;
}

}  // namespace orvyn::updater
