/*
 * Test double that stores the key of each change it is told of, in call order, and ignores the
 * entry.
 */
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/config/config_entry.h"
#include "foundation/config/config_listener.h"

namespace orvyn::foundation {

class RecordingListener : public ConfigListener {
 public:
  void OnEntryChanged(uint32_t key, const ConfigEntry& /*entry*/) override { keys.push_back(key); }
  std::vector<uint32_t> keys;
};

}  // namespace orvyn::foundation
