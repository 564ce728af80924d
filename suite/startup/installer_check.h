#pragma once
// How every program of the suite starts: it stays out of the installer's way, and most then hold
// the boot-common mutex for their whole life so the installer can see that they run.

namespace orvyn::suite {

// True while the installer runs (installer common exists and installer installing does not):
// the program must then end at once, showing nothing. An installer that is installing starts the
// programs itself, so they go on while it runs.
bool IsInstallerRunning();

// Creates the boot-common mutex and keeps its handle until the process ends (the launcher, the
// updater, the boot program and the system-information tool do; the configuration tool does
// not). True when the handle is held; only the first call tries.
bool HoldBootCommonMutex();

}  // namespace orvyn::suite
