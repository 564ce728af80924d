/*
 * The constructor only sets the slot count; the keys come from the table once DefineKeys is
 * called.
 */
#include "foundation/config/dev_config.h"

namespace orvyn::foundation {

DevConfig::DevConfig() : ConfigFile(kDevConfigSlots) {}

void DevConfig::DefineKeys() {
  DefineKeysFromTable(*this, DevConfigTable());
}

}  // namespace orvyn::foundation
