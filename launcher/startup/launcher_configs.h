#pragma once
// The boot configuration at start-up: a first run (no usable file) writes the detected language and
// region; a loaded file gets the first-run switches settled and, when its language is not the
// detected one, the texts switch to it.
#include "launcher/core/launcher_context.h"

namespace orvyn::launcher {

// 0; the configuration's load result tells what happened.
foundation::ConfigResult LoadLauncherConfigs(LauncherContext& context, int detectedLanguage,
                                             int detectedRegion);

}  // namespace orvyn::launcher
