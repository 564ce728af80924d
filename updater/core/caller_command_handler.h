#pragma once
// CallerCommandHandler: the updater's receiver of the caller window's messages. It runs on the
// window thread. Only the caller's own process is heard, except a stop, which a later launcher
// of the same user sends to an updater an earlier one left running; a record whose size is not
// its type's is dropped unread.

#include <cstdint>

#include "platform/core/clock.h"
#include "updater/core/start_values.h"
#include "updater/link/caller_link_records.h"

namespace orvyn::updater {

class UpdaterTask;

// What the handler does outside itself.
class CallerCommandHost {
 public:
  virtual ~CallerCommandHost() = default;
  // A reply to the caller window (a bounded send).
  virtual void ReplyToCaller(CallerLinkType type, const RecordBytes& record) = 0;
  // Ends the window thread's message loop (PostQuitMessage 0).
  virtual void PostQuit() = 0;
};

// One received message: its type, its record (empty: none) and whether its sender is the
// process behind the caller window (any other sender is of the same user).
struct CallerCommand {
  uint64_t type = 0;
  RecordView record;
  bool fromCaller = false;
};

class CallerCommandHandler {
 public:
  CallerCommandHandler(UpdaterStartup& startup, UpdaterTask* task, CallerCommandHost& host,
                       const platform::Clock& clock);
  virtual ~CallerCommandHandler() = default;

  // Dispatches one message; false when it was dropped.
  bool Handle(const CallerCommand& command);

  void OnCallerQuit();
  void OnCallerCancel();
  void OnCallerGameVersion(const GameVersionRecord* record);
  void OnCallerStop();
  void OnCallerHeartbeat(const HeartbeatRecord* record);
  void HandleWriteVersionRequest(const VersionWriteRequest* request);

  // GetTickCount of the last heartbeat; 0 until the first one.
  uint32_t GetLastHeartbeat() const { return m_lastHeartbeat; }
  bool HasHeartbeat() const { return m_heartbeatSeen; }
  // True when more than the limit has passed since the last heartbeat, or since the handler was
  // made when none has come: a caller that dies before its first heartbeat is silent too.
  bool IsCallerSilent(uint32_t limitMs) const;

 private:
  UpdaterStartup& m_startup;
  UpdaterTask* m_task;
  CallerCommandHost& m_host;
  const platform::Clock& m_clock;
  const uint32_t m_createdAt;
  uint32_t m_lastHeartbeat = 0;
  bool m_heartbeatSeen = false;
};

}  // namespace orvyn::updater
