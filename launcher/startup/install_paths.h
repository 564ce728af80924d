#pragma once
// The launcher's install and user paths, found from its own path: <root>/boot holds it, the boot
// version files and (here or in a folder above) the updater; the game and trial clients are in
// <root>/game and <root>/trial; the user folder is the one given or the Documents one.
#include <string>

#include "launcher/core/launcher_context.h"

namespace orvyn::launcher {

// False when a path cannot be formed, the boot version cannot be read or no updater is found.
// userFolderDefault gives the Documents user folder when no user path was passed.
bool SetUpInstallPaths(LauncherContext& context, const std::u16string& modulePath,
                       const std::u16string& userFolderDefault);

}  // namespace orvyn::launcher
