#pragma once
// BootConfig: the player's boot configuration ORVYN_BOOT.cfg, the one configuration file the
// launcher, the updater and the boot program load and save.
#include "foundation/config/boot_config_table.h"
#include "foundation/config/config_file.h"

namespace orvyn::foundation {

enum BootConfigKey : uint32_t {
  BOOT_KEY_HEADER = 0,
  BOOT_KEY_VERSION_SECTION = 1,
  BOOT_KEY_VERSION = 2,
  BOOT_KEY_LANGUAGE = 3,
  BOOT_KEY_REGION = 4,
  BOOT_KEY_EULA_AGREEMENT_NT = 5,
  BOOT_KEY_EULA_AGREEMENT = 6,
  BOOT_KEY_EULA_AGREEMENT_EX_BIT_ARRAY32 = 7,
  BOOT_KEY_DX11_ENABLED = 8,
  BOOT_KEY_EX_PACK_NOT_SHOW_AGAIN = 9,
  BOOT_KEY_STARTUP_COMPLETED = 10,
  BOOT_KEY_B4_EULA_AGREEMENT = 11,
  BOOT_KEY_BROWSER_TYPE = 12,
  BOOT_KEY_BOOT_VERSION_CHECK_MODE = 13,
  BOOT_KEY_CONFIG_RESET = 14,
  BOOT_KEY_STARTUP_CHARA_CREATION = 15,
  BOOT_KEY_SKIP_CONFIRM_EXPANSION_INSTALL_DIALOG_ID = 16,
};

class BootConfig : public ConfigFile {
 public:
  BootConfig();
  // Stores the key table; once, before the store is set and the file loaded.
  void DefineKeys();
  // Version (key 2) is at least 2.
  bool IsValid() const override;
};

}  // namespace orvyn::foundation
