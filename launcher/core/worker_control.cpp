#include "launcher/core/worker_control.h"

#include <atomic>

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

}  // namespace orvyn::launcher
