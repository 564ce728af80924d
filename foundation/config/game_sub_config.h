#pragma once
// GameSubConfig: a character or control-type part of the game configuration, in the same key
// space, consulted before the game configuration's own keys.
#include "foundation/config/config_file.h"
#include "foundation/config/game_config_table.h"

namespace orvyn::foundation {

class GameSubConfig : public ConfigFile {
 public:
  GameSubConfig();
  void DefineCharacterKeys();
  // Section 154, then the keys of variant 0 or 1, then the keys both variants share. Any other
  // variant gets the shared keys only.
  void DefineControlTypeKeys(int variant);
};

}  // namespace orvyn::foundation
