#pragma once
// The on-screen side of boxes and pickers. Internal to the dialogs module.
#include <functional>
#include <optional>
#include <string>

#include "platform/dialogs/dialog_presenter.h"

namespace orvyn::platform::detail {

// Runs the work where the system's dialogs can be shown and waits for it; false when there is
// no screen to show them on.
bool RunOnScreenThread(const std::function<void()>& work);

int ShowBoxOnScreen(const BoxContent& box);
std::optional<std::string> ShowFilePickerOnScreen(const FilePickerRequest& request);

// The characters that end a folder's name in a path.
extern const char PATH_SEPARATORS[];

}  // namespace orvyn::platform::detail
