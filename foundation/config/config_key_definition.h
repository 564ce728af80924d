#pragma once
// One row of a configuration's key table, and the operation that stores a table in a
// configuration. The tables themselves are literal arrays, one file per configuration.
#include <cstdint>
#include <span>

#include "foundation/config/config_types.h"

namespace orvyn::foundation {

class ConfigEntry;
class ConfigFile;

struct ConfigKeyDefinition {
  uint32_t key;
  ConfigEntryType type;
  const char* name;
  uint32_t uintDefault;
  uint32_t uintMinimum;
  uint32_t uintMaximum;
  float floatDefault;
  float floatMinimum;
  float floatMaximum;
  const char* textDefault;
};

constexpr ConfigKeyDefinition KeySection(uint32_t key, const char* name) {
  return {key, CONFIG_ENTRY_SECTION, name, 0, 0, 0, 0.0f, 0.0f, 0.0f, nullptr};
}
constexpr ConfigKeyDefinition KeyUint(uint32_t key, const char* name, uint32_t defaultValue,
                                      uint32_t minimum, uint32_t maximum) {
  return {key, CONFIG_ENTRY_UINT, name, defaultValue, minimum, maximum, 0.0f, 0.0f, 0.0f, nullptr};
}
constexpr ConfigKeyDefinition KeyFloat(uint32_t key, const char* name, float defaultValue,
                                       float minimum, float maximum) {
  return {key, CONFIG_ENTRY_FLOAT, name, 0, 0, 0, defaultValue, minimum, maximum, nullptr};
}
constexpr ConfigKeyDefinition KeyText(uint32_t key, const char* name, const char* defaultText) {
  return {key, CONFIG_ENTRY_STRING, name, 0, 0, 0, 0.0f, 0.0f, 0.0f, defaultText};
}

// The entry a row describes (no owner, key number 0).
ConfigEntry MakeEntry(const ConfigKeyDefinition& definition);

// Stores one entry per row with ConfigFile::SetEntry.
void DefineKeysFromTable(ConfigFile& configuration, std::span<const ConfigKeyDefinition> table);

}  // namespace orvyn::foundation
