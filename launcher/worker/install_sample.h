#pragma once
// The launcher window's handling of one install progress sample from the updater (runs on the UI
// thread, unless the launcher is closing): the throttle of a resumed run, the estimator, the texts,
// then the page's install progress and the character-creation client's notice.
#include "launcher/core/launcher_messages.h"
#include "launcher/worker/launcher_worker.h"

namespace orvyn::launcher {

// Nothing when the worker's stop flag is set or the sample is throttled.
void HandleInstallSample(LauncherWorker& worker, const InstallSample& sample);

}  // namespace orvyn::launcher
