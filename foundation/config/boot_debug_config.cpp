/*
 * A 74-slot configuration filled from its own key table and valid once its version number is at
 * least 1.
 */
#include "foundation/config/boot_debug_config.h"

namespace orvyn::foundation {

BootDebugConfig::BootDebugConfig() : ConfigFile(kBootDebugConfigSlots) {}

void BootDebugConfig::DefineKeys() {
  DefineKeysFromTable(*this, BootDebugConfigTable());
}

bool BootDebugConfig::IsValid() const {
  return GetCurrentEntry(BOOT_DEBUG_KEY_VERSION).GetUint() >= 1;
}

}  // namespace orvyn::foundation
