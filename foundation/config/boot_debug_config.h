#pragma once
// BootDebugConfig: developer overrides of the launcher and the boot program. The programs define
// its keys and give it a store but never load it: several of its switches would turn off
// certificate checks or send traffic elsewhere, so every value the programs read is the table's
// default.
#include "foundation/config/boot_debug_config_table.h"
#include "foundation/config/config_file.h"

namespace orvyn::foundation {

enum BootDebugConfigKey : uint32_t {
  BOOT_DEBUG_KEY_VERSION = 2,
  BOOT_DEBUG_KEY_LAUNCHER_DEBUG_MODE = 5,
  BOOT_DEBUG_KEY_TOTAL_PATCH_NUMBER = 10,
  BOOT_DEBUG_KEY_TOTAL_PATCH_SIZE = 11,
  BOOT_DEBUG_KEY_PATCH_DL_SPEED = 12,
  BOOT_DEBUG_KEY_VARY_PATCH_DL_SPEED = 13,
  BOOT_DEBUG_KEY_DOWNLOAD_PAUSE = 14,
  BOOT_DEBUG_KEY_TOTAL_INSTALL_SIZE = 15,
  BOOT_DEBUG_KEY_PATCH_INSTALL_SPEED = 16,
  BOOT_DEBUG_KEY_VARY_PATCH_INSTALL_SPEED = 17,
  BOOT_DEBUG_KEY_INSTALL_PAUSE = 18,
  BOOT_DEBUG_KEY_SKIP_BOOTUP_VERCHECK = 20,
  BOOT_DEBUG_KEY_SKIP_LAUNCHER_VERCHECK = 22,
  BOOT_DEBUG_KEY_FAKE_USER_AGENT = 28,
  BOOT_DEBUG_KEY_ANOTHER_REPO_BOOTUP = 33,
  BOOT_DEBUG_KEY_ANOTHER_REPO_BOOTUP_REPO = 34,
  BOOT_DEBUG_KEY_BOOT_VERCHECK_PORT_VALUE = 68,
  BOOT_DEBUG_KEY_GAME_SCHEME_USE_HTTP = 69,
  BOOT_DEBUG_KEY_GAME_VERCHECK_PORT_VALUE = 70,
  BOOT_DEBUG_KEY_TOKEN_PORT_VALUE = 71,
};

class BootDebugConfig : public ConfigFile {
 public:
  BootDebugConfig();
  void DefineKeys();
  // Never read from a file: the defaults are the only values the programs may see.
  ConfigResult Load(const std::u16string& path) = delete;
  ConfigResult LoadAsync(const std::u16string& path, ConfigCompletionRoutine routine,
                         void* userData) = delete;
  // Version (key 2) is at least 1.
  bool IsValid() const override;
};

}  // namespace orvyn::foundation
