/*
 * Makes the updater's configuration objects and works out where their files lie. The boot
 * configuration gets its keys and store in the constructor, the other three through a shared
 * helper when first asked for. BuildConfigFilePaths has to run before LoadBootConfig, which reads
 * and writes at the path left in m_bootConfigPath.
 */
#include "updater/app/updater_configs.h"

#include "foundation/config/config_file_store.h"
#include "foundation/errors/error_code_stack.h"
#include "foundation/system/path_helper.h"
#include "foundation/system/path_provider.h"

namespace orvyn::updater {
namespace {

template <typename Config>
void GiveKeysAndStore(Config& config) {
  config.DefineKeys();
  config.SetStore(std::make_unique<foundation::ConfigFileStore>());
}

// Fills the given slot when it is null, so later calls return the same object. Nothing here locks:
// two threads must not make the first request together.
template <typename Config>
Config& MadeOnFirstUse(std::unique_ptr<Config>& config) {
  if (!config) {
    config = std::make_unique<Config>();
    GiveKeysAndStore(*config);
  }
  return *config;
}

}  // namespace

UpdaterConfigs::UpdaterConfigs() {
  GiveKeysAndStore(m_boot);
}

foundation::BootDebugConfig& UpdaterConfigs::GetBootDebugConfig() {
  return MadeOnFirstUse(m_bootDebug);
}

foundation::GameConfig& UpdaterConfigs::GetGameConfig() {
  return MadeOnFirstUse(m_game);
}

foundation::DevConfig& UpdaterConfigs::GetDevConfig() {
  return MadeOnFirstUse(m_dev);
}

bool UpdaterConfigs::BuildConfigFilePaths(std::u16string& userPath) {
  foundation::PathProvider paths;
  if (paths.GetModulePath(m_modulePath) != 0)
    return false;
  // An empty userPath is filled in place, so the caller holds the default folder afterwards.
  if (userPath.empty() && paths.GetUserFolder(userPath) != 0)
    return false;
  m_gameConfigPath = userPath;
  m_bootConfigPath = userPath;
  return foundation::PathHelper::Append(m_gameConfigPath, u"ORVYN.cfg") &&
         foundation::PathHelper::Append(m_bootConfigPath, u"ORVYN_BOOT.cfg");
}

int UpdaterConfigs::LoadBootConfig(int detectedLanguage) {
  const foundation::ConfigResult result = m_boot.Load(m_bootConfigPath);
  // Whatever the load met is settled by its result: a missing file is written anew, a bad one
  // keeps the defaults. None of it is a failure a later box of this thread should list.
  foundation::ErrorCodeStack::Clear();
  if (result == foundation::CONFIG_RESULT_IO_ERROR || result == 1) {
    m_boot.GetEntry(foundation::BOOT_KEY_LANGUAGE)
        .SetUint(static_cast<uint32_t>(detectedLanguage), foundation::RANGE_RESET);
    m_boot.Save(m_bootConfigPath);
    return -1;
  }
  // A stored language wins: with 1 detected and 2 stored the result is 2, while equal values give
  // -1 because nothing has to switch.
  if (result == foundation::CONFIG_RESULT_OK) {
    const int language = static_cast<int>(m_boot.GetEntry(foundation::BOOT_KEY_LANGUAGE).GetUint());
    if (language != detectedLanguage)
      return language;
  }
  return -1;
}

}  // namespace orvyn::updater
