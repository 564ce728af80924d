#pragma once
// DevConfig: the game client's developer configuration. The programs only hold it with its
// defaults; it keeps the base configuration behaviour.
#include "foundation/config/config_file.h"
#include "foundation/config/dev_config_table.h"

namespace orvyn::foundation {

class DevConfig : public ConfigFile {
 public:
  DevConfig();
  void DefineKeys();
};

}  // namespace orvyn::foundation
