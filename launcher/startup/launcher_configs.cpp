/*
 * Loads the boot configuration and settles its start-up values according to the load result.
 * Results outside the two branches change nothing and are simply returned.
 */
#include "launcher/startup/launcher_configs.h"

#include "launcher/core/launcher_sheets.h"

namespace orvyn::launcher {

foundation::ConfigResult LoadLauncherConfigs(LauncherContext& context, int detectedLanguage,
                                             int detectedRegion) {
  const foundation::ConfigResult result = context.LoadBootConfig();
  // Either result is treated as having no usable file, so the detected values are saved at once.
  if (result == 1 || result == foundation::CONFIG_RESULT_IO_ERROR) {
    context.SetBootValue(foundation::BOOT_KEY_LANGUAGE, static_cast<uint32_t>(detectedLanguage));
    context.SetBootValue(foundation::BOOT_KEY_REGION, static_cast<uint32_t>(detectedRegion));
    context.SaveBootConfig();
  } else if (result == foundation::CONFIG_RESULT_OK) {
    // Changes in this branch are made in memory only; LauncherStartup::Run saves them when the
    // launcher ends normally.
    if (context.BootValue(foundation::BOOT_KEY_STARTUP_CHARA_CREATION) == 0)
      context.SetBootValue(foundation::BOOT_KEY_STARTUP_CHARA_CREATION, 1);
    // DX11 is switched on only while start-up is not marked completed; afterwards the stored
    // choice stands.
    if (context.BootValue(foundation::BOOT_KEY_STARTUP_COMPLETED) == 0)
      context.SetBootValue(foundation::BOOT_KEY_DX11_ENABLED, 1);
    const uint32_t stored = context.BootValue(foundation::BOOT_KEY_LANGUAGE);
    // Run has already loaded the texts in the detected language, so a switch is needed only when
    // the stored one differs.
    if (static_cast<int>(stored) != detectedLanguage)
      SetMessageLanguage(static_cast<int>(stored));
  }
  return result;
}

}  // namespace orvyn::launcher
