#pragma once
// The boot program's process: it stays out of the installer's way, reads its command line, loads
// its texts and configuration, takes its single-instance mutex, shows its window and runs the
// message loop until the boot thread has finished. Returns the exit code: 0 after a normal run
// (also when the installer runs), -1 after a failed start. The window is shown with the show state
// (a ShowWindow command) that the program was started with.
#include <string>
#include <vector>

#include "boot/window/boot_boxes.h"

namespace orvyn::boot {

int BootMain(const std::vector<std::string>& arguments, const BootBoxPresenter& boxes,
             int showState);

}  // namespace orvyn::boot
