/*
 * Gives a record its own copies of a schema's entries and searches them by name.
 */
#include "foundation/config/config_record.h"

namespace orvyn::foundation {

ConfigRecord::ConfigRecord(const ConfigEntry* schema, size_t count) {
  if (schema == nullptr)
    return;
  m_entries.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    m_entries.push_back(schema[i]);
    // The copies stand alone, tied to no configuration and no key.
    m_entries.back().SetOwner(nullptr, 0);
  }
}

bool ConfigRecord::HasEntryNamed(const char* name) const {
  for (const ConfigEntry& entry : m_entries) {
    if (entry.HasName(name))
      return true;
  }
  return false;
}

}  // namespace orvyn::foundation
