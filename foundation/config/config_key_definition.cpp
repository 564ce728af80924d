/*
 * Turns the rows of a key table into entries and stores them in a configuration, each under the
 * key number of its row. The row's type selects which default and limit fields are used.
 */
#include "foundation/config/config_key_definition.h"

#include "foundation/config/config_file.h"

namespace orvyn::foundation {

ConfigEntry MakeEntry(const ConfigKeyDefinition& definition) {
  switch (definition.type) {
    case CONFIG_ENTRY_SECTION:
      return ConfigEntry::MakeSection(definition.name);
    case CONFIG_ENTRY_UINT:
      return ConfigEntry::MakeUint(definition.name, definition.uintDefault, definition.uintMinimum,
                                   definition.uintMaximum);
    case CONFIG_ENTRY_FLOAT:
      return ConfigEntry::MakeFloat(definition.name, definition.floatDefault,
                                    definition.floatMinimum, definition.floatMaximum);
    case CONFIG_ENTRY_STRING:
      return ConfigEntry::MakeString(
          definition.name,
          Utf8String(definition.textDefault != nullptr ? definition.textDefault : ""));
    // A row of another type still yields an entry, an empty one, which is stored like the rest.
    default:
      return ConfigEntry();
  }
}

void DefineKeysFromTable(ConfigFile& configuration, std::span<const ConfigKeyDefinition> table) {
  for (const ConfigKeyDefinition& definition : table) {
    // The result is not looked at: with 10 slots, a row for key 10 is simply not stored. If two
    // rows share a key, the later one stays.
    configuration.SetEntry(definition.key, MakeEntry(definition));
  }
}

}  // namespace orvyn::foundation
