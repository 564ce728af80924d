#pragma once
// The updater's process: its start-up steps, its window and message loop, and its end. Returns
// the exit code: 0 after a normal end (also when the installer runs), -1 after a failed start.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "updater/app/updater_window.h"

namespace orvyn::updater {

// What the process is given from outside: the box presenter and the link to the caller window,
// made once the caller window is known (0 when there is none).
struct UpdaterPlatform {
  BoxPresenter boxes;
  std::function<std::unique_ptr<CallerLinkChannel>(platform::WindowHandle callerWindow)> makeLink;
};

int UpdaterMain(const std::vector<std::string>& arguments, UpdaterPlatform& platform);

// The host names the patch client is given (the updater never asks them anything).
inline constexpr const char* BOOT_VERSION_CHECK_HOST = "patch-bootver.halcyon.invalid";
inline constexpr const char* GAME_VERSION_CHECK_HOST = "patch-gamever.halcyon.invalid";

}  // namespace orvyn::updater
