/*
 * A configuration of 17 slots filled from a key table and judged valid by its version number
 * alone.
 */
#include "foundation/config/boot_config.h"

namespace orvyn::foundation {

BootConfig::BootConfig() : ConfigFile(kBootConfigSlots) {}

void BootConfig::DefineKeys() {
  DefineKeysFromTable(*this, BootConfigTable());
}

bool BootConfig::IsValid() const {
  return GetCurrentEntry(BOOT_KEY_VERSION).GetUint() >= 2;
}

}  // namespace orvyn::foundation
