/*
 * Fills the context's paths from the launcher's own path and hands the boot version files to the
 * version store. The module path and user folder are stored first, then the boot version is read,
 * the updater is searched for and the client and configuration paths are formed. The first failing
 * step ends the work with false, and the paths stored before it remain in the context.
 */
#include "launcher/startup/install_paths.h"

#include "foundation/files/file_util.h"
#include "foundation/system/path_helper.h"
#include "foundation/text/utf8_string.h"
#include "patch/client/version_files.h"

namespace orvyn::launcher {
namespace {

constexpr size_t MAX_PATH_CHARS = 259;

std::string Narrow(const std::u16string& path) {
  return foundation::Utf8String(path).CStr();
}

// The folder is copied into out before the name is appended, so out is overwritten even when the
// append fails.
bool Joined(const std::u16string& folder, std::u16string_view name, std::u16string& out) {
  out = folder;
  return foundation::PathHelper::Append(out, name);
}

}  // namespace

bool SetUpInstallPaths(LauncherContext& context, const std::u16string& modulePath,
                       const std::u16string& userFolderDefault) {
  LauncherPaths& paths = context.Paths();
  if (modulePath.empty() || modulePath.size() > MAX_PATH_CHARS)
    return false;
  paths.modulePath = modulePath;
  foundation::PathHelper::ToForwardSlashes(paths.modulePath);
  // A user path already in the context, taken from the command line, is kept. The default is
  // needed only without one, and an empty default is then a failure.
  if (paths.userPath.empty()) {
    if (userFolderDefault.empty())
      return false;
    paths.userPath = userFolderDefault;
  }
  // Every missing folder on the way is made (not only the last two): the configuration saved
  // at the end must have its folder.
  if (foundation::GetPathKind(paths.userPath) != 2)
    foundation::FileUtil::CreateDirectoryTree(foundation::Utf8String(paths.userPath));

  // Asked for only after the module path has been stored in the context above.
  const std::u16string launcherFolder = context.LauncherFolder();
  std::u16string bootVersion;
  std::u16string bootBackup;
  if (launcherFolder.empty() || !Joined(launcherFolder, u"orvynboot.ver", bootVersion) ||
      !Joined(launcherFolder, u"orvynboot.bck", bootBackup)) {
    return false;
  }
  patch::VersionFiles& files = patch::VersionFiles::Instance();
  // The version store answers true on failure.
  if (files.SetBootVersionPath(Narrow(bootVersion).c_str()))
    return false;
  files.SetBootBackupPath(Narrow(bootBackup).c_str());
  // This must follow the path calls above, and a true answer again means failure.
  if (files.ReadBootVersion())
    return false;

  std::u16string updater;
  // The search starts at the launcher's own path and goes upwards; a result other than 1 counts as
  // not found.
  if (foundation::PathHelper::FindUpwardFrom(paths.modulePath, u"orvynupdater64.exe", updater) != 1)
    return false;
  paths.updaterSourcePath = updater;

  const std::u16string root = context.RootFolder();
  std::u16string game;
  std::u16string boot;
  std::u16string trial;
  if (root.empty() || !Joined(root, u"game", game) || !Joined(root, u"boot", boot) ||
      !Joined(root, u"trial", trial)) {
    return false;
  }
  // The results go straight into the context, and the chain stops at the first failure, leaving
  // the later entries as they were.
  return Joined(game, u"orvyn.exe", paths.gameExecutable) &&
         Joined(game, u"orvyn_dx11.exe", paths.gameDx11Executable) &&
         Joined(boot, u"orvynboot64.exe", paths.bootExecutable) &&
         Joined(trial, u"orvyn.exe", paths.trialExecutable) &&
         Joined(trial, u"orvyn_dx11.exe", paths.trialDx11Executable) &&
         Joined(paths.userPath, u"ORVYN.cfg", paths.gameConfigPath) &&
         Joined(paths.userPath, u"ORVYN_BOOT.cfg", paths.bootConfigPath);
}

}  // namespace orvyn::launcher
