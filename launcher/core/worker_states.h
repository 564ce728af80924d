#pragma once
// The launcher worker's states, the character-creation client's phases and the worker's activity,
// shared by the worker and the window side.
#include <cstdint>

namespace orvyn::launcher {

enum LauncherWorkerState : int32_t {
  WORKER_SHOW_START_PAGE = 1,
  WORKER_CHECK_AND_PATCH = 2,
  WORKER_IDLE = 3,
  WORKER_START_GAME = 5,
  WORKER_EXIT = 6,
  WORKER_EXIT_REQUESTED = 7,
  WORKER_RESTART = 8,
  WORKER_FILE_CHECK = 9,
  WORKER_RESTART_BOOT = 10,
};

enum ClientPhase : int32_t {
  CLIENT_NONE = 1,
  CLIENT_AVAILABLE = 2,
  CLIENT_STARTING = 3,
  CLIENT_STARTED = 4,
  CLIENT_CONNECTED = 5,
};

enum WorkerActivity : int32_t {
  ACTIVITY_NONE = 1,
  ACTIVITY_PATCHING = 3,
  ACTIVITY_INSTALLING = 4,
};

}  // namespace orvyn::launcher
