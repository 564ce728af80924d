/*
 * Fills one part of the game configuration, as either the character or a control-type variant.
 * Each part has the full game slot count, so a key has the same number here as in the parent.
 */
#include "foundation/config/game_sub_config.h"

#include "foundation/config/character_config_table.h"
#include "foundation/config/control_type_config_table.h"

namespace orvyn::foundation {

GameSubConfig::GameSubConfig() : ConfigFile(kGameConfigSlots) {}

void GameSubConfig::DefineCharacterKeys() {
  DefineKeysFromTable(*this, CharacterConfigTable());
}

void GameSubConfig::DefineControlTypeKeys(int variant) {
  // Any other variant gets the common keys alone.
  if (variant == 0 || variant == 1) {
    for (const ConfigKeyDefinition& definition : ControlTypeCommonTable()) {
      if (definition.key == kControlTypeSectionKey)
        SetEntry(definition.key, MakeEntry(definition));
    }
    for (const ControlTypeVariantKey& key : ControlTypeVariantTable()) {
      // The variants differ only in this default; name and limits are shared.
      const uint32_t defaultValue = variant == 0 ? key.defaultVariant0 : key.defaultVariant1;
      SetEntry(key.key, ConfigEntry::MakeUint(key.name, defaultValue, key.minimum, key.maximum));
    }
  }
  DefineKeysFromTable(*this, ControlTypeCommonTable());
}

}  // namespace orvyn::foundation
