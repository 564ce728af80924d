#pragma once
// The boot program's start-up before its window: the paths it works with, the boot version it
// reports, the boot configuration and the installer's language hand-off.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/config/boot_config.h"
#include "foundation/config/boot_debug_config.h"
#include "foundation/config/dev_config.h"
#include "foundation/config/game_config.h"
#include "foundation/system/path_provider.h"
#include "platform/core/clock.h"

namespace orvyn::boot {

struct BootPaths {
  std::u16string userPath;       // may be preset from the command line
  bool userPathRefused = false;  // the command line named a folder it cannot use
  std::u16string bootProgramPath;
  std::u16string updaterPath;
  std::u16string launcherPath;
  std::u16string gameConfigPath;
  std::u16string bootConfigPath;
};

// Pushes the code on the calling thread's stack and shows its error box (caption 405, no owner).
using StartupErrorBox = std::function<void(int32_t code)>;

inline constexpr int BOOT_VERSION_READS = 12;
inline constexpr uint32_t BOOT_VERSION_RETRY_MS = 1000;

// Fills the paths, creating the user folder (with every missing folder above it; a relative one is
// made a full path from the working folder first, for every program started later), stores and
// reads the boot version (retrying for a while: an updater may be replacing the file) and finds the
// updater and the launcher above the program's folder. False on any failure, after its box where
// the failure has one.
bool SetUpBootPaths(BootPaths& paths, foundation::PathProviderBase& provider,
                    platform::Sleeper& sleeper, const StartupErrorBox& showError);

class BootConfigs {
 public:
  BootConfigs();
  foundation::BootConfig& Boot() { return m_boot; }
  foundation::BootDebugConfig& BootDebug() { return m_bootDebug; }
  foundation::DevConfig& Dev() { return m_dev; }
  foundation::GameConfig& Game() { return *m_game; }

 private:
  foundation::BootDebugConfig m_bootDebug;
  foundation::BootConfig m_boot;
  foundation::DevConfig m_dev;
  std::unique_ptr<foundation::GameConfig> m_game;
};

struct DetectedLocale {
  int32_t language = 1;
  int32_t region = 1;
};

// Deletes a file; false when it is still there.
using FileRemover = std::function<bool(const std::string& path)>;
bool RemoveFile(const std::string& path);

// The language the installer left in <user>/lang.bin ('0'-'3' as its first character): the file
// is read and deleted, and a language in range is stored and saved. True when it was stored and
// the save succeeded; a file that cannot be deleted changes nothing.
bool ApplyLanguageHandoff(foundation::BootConfig& config, const BootPaths& paths, int32_t& language,
                          const FileRemover& remove = RemoveFile);

// Loads ORVYN_BOOT.cfg (a first run, an unreadable file or one of version 1 gets the detected
// language and region and is saved), applies the hand-off and gives the language the texts must
// show. False when the paths cannot be set up (after box 11018).
bool LoadBootConfigs(BootConfigs& configs, BootPaths& paths, foundation::PathProviderBase& provider,
                     platform::Sleeper& sleeper, const StartupErrorBox& showError,
                     const DetectedLocale& detected, int32_t& language,
                     const FileRemover& remove = RemoveFile);

}  // namespace orvyn::boot
