#pragma once
// The updater's configuration objects. Only the boot configuration is read (and written when it is
// missing or keeps no language); the others keep their defaults.

#include <memory>
#include <string>

#include "foundation/config/boot_config.h"
#include "foundation/config/boot_debug_config.h"
#include "foundation/config/dev_config.h"
#include "foundation/config/game_config.h"

namespace orvyn::updater {

class UpdaterConfigs {
 public:
  UpdaterConfigs();

  // The program path, the user folder (the default one when empty) and both configuration
  // paths; false when one of them cannot be had or does not fit.
  bool BuildConfigFilePaths(std::u16string& userPath);
  // Loads the boot configuration and settles its language: the detected one is written into a
  // configuration that is missing or unreadable. Returns the language the texts must switch to,
  // or -1 for none.
  int LoadBootConfig(int detectedLanguage);

  // The three the updater never reads are made, with their key tables and stores, when first
  // asked for: their slots take megabytes that a running install would rather have.
  foundation::BootDebugConfig& GetBootDebugConfig();
  foundation::BootConfig& GetBootConfig() { return m_boot; }
  foundation::GameConfig& GetGameConfig();
  foundation::DevConfig& GetDevConfig();
  const std::u16string& GetModulePath() const { return m_modulePath; }
  const std::u16string& GetGameConfigPath() const { return m_gameConfigPath; }
  const std::u16string& GetBootConfigPath() const { return m_bootConfigPath; }

 private:
  std::unique_ptr<foundation::BootDebugConfig> m_bootDebug;
  foundation::BootConfig m_boot;
  std::unique_ptr<foundation::GameConfig> m_game;
  std::unique_ptr<foundation::DevConfig> m_dev;
  std::u16string m_modulePath;
  std::u16string m_gameConfigPath;
  std::u16string m_bootConfigPath;
};

}  // namespace orvyn::updater
