#pragma once
// Open and save file pickers: a name filter, a preset name, a default extension and, for saving,
// a question before an existing file is replaced. Pickers go to the presenter in force
// (dialog_presenter.h); on screen they are GTK file choosers, modal for their owner window.
#include <optional>
#include <string>

#include "platform/dialogs/dialog_presenter.h"

namespace orvyn::platform {

// The chosen path, with the default extension added to a name that has none; nothing when the
// picker was cancelled or cannot be shown.
std::optional<std::string> ShowFilePicker(const FilePickerRequest& request);

// The path with ".<extension>" added when its last component has no extension.
std::string WithDefaultExtension(const std::string& path, const std::string& extension);

}  // namespace orvyn::platform
