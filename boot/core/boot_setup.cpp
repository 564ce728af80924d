#include "boot/core/boot_setup.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "boot/core/boot_codes.h"
#include "boot/core/wide_text.h"
#include "foundation/config/config_file_store.h"
#include "foundation/errors/error_code_stack.h"
#include "foundation/files/file_util.h"
#include "foundation/system/path_helper.h"
#include "patch/client/version_files.h"
#include "platform/fs/file_system.h"
#include "suite/startup/user_path_argument.h"

namespace orvyn::boot {
namespace {

constexpr uint32_t VERSION_WITHOUT_LOCALE = 1;
constexpr uint32_t CURRENT_VERSION = 2;
constexpr int32_t FIRST_RUN_RESULT = 1;

void SetLocale(foundation::BootConfig& config, const DetectedLocale& detected) {
  config.GetEntry(foundation::BOOT_KEY_LANGUAGE)
      .SetUint(static_cast<uint32_t>(detected.language), foundation::RANGE_RESET);
  config.GetEntry(foundation::BOOT_KEY_REGION)
      .SetUint(static_cast<uint32_t>(detected.region), foundation::RANGE_RESET);
}

// A relative user folder is taken from this program's working folder, once: the programs it
// starts (the updater, the launcher and through it the game) run from other folders, and the game
// takes only a full path. False when it cannot be made one that fits the programs' field.
bool MakeUserPathAbsolute(std::u16string& userPath) {
  try {
    const std::filesystem::path path(userPath);
    if (path.is_absolute())
      return true;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
      return false;
    std::u16string text = absolute.generic_u16string();
    if (text.size() >= suite::USER_PATH_FIELD)
      return false;
    userPath = std::move(text);
    return true;
  } catch (const std::exception&) {
    // A working folder whose name is no text.
    return false;
  }
}

}  // namespace

bool SetUpBootPaths(BootPaths& paths, foundation::PathProviderBase& provider,
                    platform::Sleeper& sleeper, const StartupErrorBox& showError) {
  if (provider.GetModulePath(paths.bootProgramPath) != 0 || paths.userPathRefused)
    return false;
  if (paths.userPath.empty() && provider.GetUserFolder(paths.userPath) != 0)
    return false;
  if (!MakeUserPathAbsolute(paths.userPath))
    return false;
  // Every missing level is made, not only the last two: a home may have no Documents folder, and
  // the boot configuration and the downloads need the folder. A failure shows later, where the
  // folder is used.
  if (provider.GetPathKind(paths.userPath) != 2)
    foundation::FileUtil::CreateDirectoryTree(foundation::Utf8String(paths.userPath));
  // The updater and the launcher are given the folder in the ANSI code page: one that it cannot
  // spell and that has no short form either is refused, never passed as another folder.
  if (!suite::WriteUserPathArgument(
          paths.userPath, [&](std::u16string_view path) { return provider.GetShortPath(path); }))
    return false;

  std::u16string bootFolder = paths.bootProgramPath;
  foundation::PathHelper::RemoveLastComponent(bootFolder);
  const std::string folder = Narrow(bootFolder);
  patch::VersionFiles& versions = patch::VersionFiles::Instance();
  // The version store answers true for a failure.
  if (versions.SetBootVersionPath((folder + "/orvynboot.ver").c_str())) {
    showError(ERROR_VERSION_CHECK_FILE_ACCESS);
    return false;
  }
  versions.SetBootBackupPath((folder + "/orvynboot.bck").c_str());
  bool failed = versions.ReadBootVersion();
  for (int read = 1; failed && read < BOOT_VERSION_READS; ++read) {
    sleeper.SleepMs(BOOT_VERSION_RETRY_MS);
    failed = versions.ReadBootVersion();
  }
  if (failed) {
    showError(ERROR_VERSION_CHECK_FILE_ACCESS);
    return false;
  }

  if (foundation::PathHelper::FindUpwardFrom(paths.bootProgramPath, u"orvynupdater.exe",
                                             paths.updaterPath) != 1 ||
      foundation::PathHelper::FindUpwardFrom(paths.bootProgramPath, u"orvynlauncher.exe",
                                             paths.launcherPath) != 1) {
    showError(ERROR_REINSTALL);
    return false;
  }

  paths.gameConfigPath = paths.userPath;
  paths.bootConfigPath = paths.userPath;
  return foundation::PathHelper::Append(paths.gameConfigPath, u"ORVYN.cfg") &&
         foundation::PathHelper::Append(paths.bootConfigPath, u"ORVYN_BOOT.cfg");
}

BootConfigs::BootConfigs() : m_game(std::make_unique<foundation::GameConfig>()) {
  m_bootDebug.DefineKeys();
  m_boot.DefineKeys();
  m_dev.DefineKeys();
  m_game->DefineKeys();
  m_bootDebug.SetStore(std::make_unique<foundation::ConfigFileStore>());
  m_boot.SetStore(std::make_unique<foundation::ConfigFileStore>());
  m_dev.SetStore(std::make_unique<foundation::ConfigFileStore>());
  m_game->SetStore(std::make_unique<foundation::ConfigFileStore>());
}

bool RemoveFile(const std::string& path) {
  const int result = platform::fs::RealFileSystem().Unlink(path);
  return result == 0 || result == ENOENT;
}

bool ApplyLanguageHandoff(foundation::BootConfig& config, const BootPaths& paths, int32_t& language,
                          const FileRemover& remove) {
  namespace pfs = platform::fs;
  // Through the file layer's wide names: the C runtime would read the path in the ANSI code page
  // and miss a user folder named in another script.
  const std::string path = Narrow(paths.userPath) + "/lang.bin";
  int first = EOF;
  {
    std::unique_ptr<pfs::FileHandle> file;
    if (pfs::CurrentFileSystem().Open(path, pfs::Access::Read, pfs::Disposition::OpenExisting,
                                      file) != 0) {
      return false;
    }
    char byte = 0;
    size_t done = 0;
    if (file->Read(&byte, 1, done) == 0 && done == 1)
      first = static_cast<unsigned char>(byte);
  }  // closed before it is removed
  if (!remove(path))
    return false;
  if (first < '0' || first > '3')
    return false;
  language = first - '0';
  config.GetEntry(foundation::BOOT_KEY_LANGUAGE)
      .SetUint(static_cast<uint32_t>(language), foundation::RANGE_RESET);
  return config.Save(paths.bootConfigPath) == foundation::CONFIG_RESULT_OK;
}

bool LoadBootConfigs(BootConfigs& configs, BootPaths& paths, foundation::PathProviderBase& provider,
                     platform::Sleeper& sleeper, const StartupErrorBox& showError,
                     const DetectedLocale& detected, int32_t& language, const FileRemover& remove) {
  if (!SetUpBootPaths(paths, provider, sleeper, showError)) {
    showError(ERROR_VERSION_CHECK_FILE_ACCESS);
    return false;
  }
  language = detected.language;
  foundation::BootConfig& boot = configs.Boot();
  const foundation::ConfigResult result = boot.Load(paths.bootConfigPath);
  bool firstRun = result == foundation::CONFIG_RESULT_IO_ERROR || result == FIRST_RUN_RESULT;
  if (result == foundation::CONFIG_RESULT_OK) {
    foundation::ConfigEntry& version = boot.GetEntry(foundation::BOOT_KEY_VERSION);
    if (version.GetUint() == VERSION_WITHOUT_LOCALE) {
      version.SetUint(CURRENT_VERSION, foundation::RANGE_RESET);
      firstRun = true;
    } else {
      language = static_cast<int32_t>(boot.GetEntry(foundation::BOOT_KEY_LANGUAGE).GetUint());
    }
  }
  if (firstRun) {
    SetLocale(boot, detected);
    boot.Save(paths.bootConfigPath);
  }
  ApplyLanguageHandoff(boot, paths, language, remove);
  // The start goes on from whatever these steps met (a first run's missing configuration, a save
  // that failed): their codes are no part of a later failure, whose box lists its own alone.
  foundation::ErrorCodeStack::Clear();
  return true;
}

}  // namespace orvyn::boot
