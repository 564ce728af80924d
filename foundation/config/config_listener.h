#pragma once
// ConfigListener: told about every change of value in the configuration it listens to, and in
// that configuration's children. A listener unlinks itself when it is destroyed first.
#include <cstdint>

namespace orvyn::foundation {

class ConfigEntry;
class ConfigFile;

class ConfigListener {
 public:
  ConfigListener() = default;
  virtual ~ConfigListener();
  ConfigListener(const ConfigListener&) = delete;
  ConfigListener& operator=(const ConfigListener&) = delete;

  virtual void OnEntryChanged(uint32_t key, const ConfigEntry& entry) = 0;

  // The configuration listened to; null when not registered.
  ConfigFile* GetOwner() const noexcept { return m_owner; }

 private:
  friend class ConfigFile;
  ConfigListener* m_next = nullptr;
  ConfigFile* m_owner = nullptr;
};

}  // namespace orvyn::foundation
