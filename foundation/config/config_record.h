#pragma once
// ConfigRecord: a group of entries written after a configuration's keyed entries, one record per
// repeated block of the custom part of a file.
#include <vector>

#include "foundation/config/config_entry.h"

namespace orvyn::foundation {

class ConfigRecord {
 public:
  ConfigRecord() = default;
  // A record holding copies of the given schema entries.
  ConfigRecord(const ConfigEntry* schema, size_t count);

  std::vector<ConfigEntry>& Entries() noexcept { return m_entries; }
  const std::vector<ConfigEntry>& Entries() const noexcept { return m_entries; }
  // True when any entry of the record has this name.
  bool HasEntryNamed(const char* name) const;

 private:
  std::vector<ConfigEntry> m_entries;
};

}  // namespace orvyn::foundation
