/*
 * Publishes the worker through an atomic pointer that owns nothing, and combines its state with
 * the closing flag to tell whether the launcher is ending.
 */
#include "launcher/core/worker_control.h"

#include <atomic>

#include "launcher/core/peer_link_state.h"

namespace orvyn::launcher {
namespace {

std::atomic<WorkerControl*> g_control{nullptr};

}  // namespace

WorkerControl* GetWorkerControl() {
  return g_control.load();
}

void SetWorkerControl(WorkerControl* control) {
  g_control = control;
}

bool IsLauncherEnding() {
  if (IsClosing())
    return true;
  // Loaded once, so the null test and the call use the same pointer.
  const WorkerControl* worker = g_control.load();
  return worker != nullptr && worker->GetState() == WORKER_EXIT;
}

}  // namespace orvyn::launcher
