#pragma once
// ConfigEntry: one typed slot of a configuration (section marker, unsigned, float or text) with
// its default, its inclusive range and its current value. Entries held in a ConfigFile know their
// owner and key number and tell the owner's listeners about every change of value.
#include <cstdint>
#include <memory>

#include "foundation/config/config_types.h"
#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {

class ConfigFile;

// A new array copy of a zero-terminated text (null for a null text).
void DuplicateText(std::unique_ptr<char[]>& out, const char* text);

class ConfigEntry {
 public:
  ConfigEntry() noexcept;  // empty: no name, no owner, key number 0
  ConfigEntry(const ConfigEntry& other);
  ConfigEntry& operator=(const ConfigEntry& other);
  // A moved-from entry is left empty.
  ConfigEntry(ConfigEntry&& other) noexcept;
  ConfigEntry& operator=(ConfigEntry&& other) noexcept;
  ~ConfigEntry();

  static ConfigEntry MakeSection(const char* name);
  static ConfigEntry MakeUint(const char* name, uint32_t defaultValue, uint32_t minimum,
                              uint32_t maximum);
  static ConfigEntry MakeFloat(const char* name, float defaultValue, float minimum, float maximum);
  static ConfigEntry MakeString(const char* name, const Utf8String& defaultText);

  // Deep copy: name, texts, owner and key number.
  void Assign(const ConfigEntry& other);
  // Frees the name and the texts; the entry becomes empty.
  void FreeContents();

  // Each setter works on entries of its own type only; on any other entry it changes nothing
  // and answers false.
  // True when value lies in [minimum, maximum] and was stored; otherwise applies the policy and
  // answers false.
  bool SetUint(uint32_t value, RangePolicy policy);
  // True when value lies in [minimum, maximum]; otherwise (a NaN too) the default, false.
  bool SetFloat(float value);
  // A non-empty text is stored (true); an empty one empties the current text (false).
  bool SetString(const Utf8String& text);
  // Unsigned and float entries take their default, text entries a copy of the default text.
  void ResetToDefault();

  ConfigEntryType GetType() const noexcept { return m_type; }
  bool IsTyped() const noexcept { return m_type != CONFIG_ENTRY_EMPTY; }
  bool IsValueEntry() const noexcept {
    return m_type == CONFIG_ENTRY_UINT || m_type == CONFIG_ENTRY_FLOAT ||
           m_type == CONFIG_ENTRY_STRING;
  }
  // Null for an entry without a name.
  const char* GetName() const noexcept { return m_name.get(); }
  bool HasName(const char* name) const noexcept;

  uint32_t GetUint() const noexcept { return m_uintValue; }
  uint32_t GetUintDefault() const noexcept { return m_uintDefault; }
  uint32_t GetUintMinimum() const noexcept { return m_uintMinimum; }
  uint32_t GetUintMaximum() const noexcept { return m_uintMaximum; }
  float GetFloat() const noexcept { return m_floatValue; }
  float GetFloatDefault() const noexcept { return m_floatDefault; }
  float GetFloatMinimum() const noexcept { return m_floatMinimum; }
  float GetFloatMaximum() const noexcept { return m_floatMaximum; }
  const Utf8String& GetText() const noexcept { return m_text; }
  const Utf8String& GetDefaultText() const noexcept { return m_defaultText; }

  ConfigFile* GetOwner() const noexcept { return m_owner; }
  uint32_t GetKey() const noexcept { return m_key; }
  // Used by ConfigFile when it stores the entry in a slot.
  void SetOwner(ConfigFile* owner, uint32_t key) noexcept {
    m_owner = owner;
    m_key = key;
  }

 private:
  // An entry of the type with a copy of the name and everything else zero.
  static ConfigEntry Named(const char* name, ConfigEntryType type);
  void NotifyChanged();

  uint32_t m_uintDefault = 0;
  uint32_t m_uintMinimum = 0;
  uint32_t m_uintMaximum = 0;
  float m_floatDefault = 0.0f;
  float m_floatMinimum = 0.0f;
  float m_floatMaximum = 0.0f;
  Utf8String m_defaultText;
  std::unique_ptr<char[]> m_name;
  ConfigEntryType m_type = CONFIG_ENTRY_EMPTY;
  uint32_t m_uintValue = 0;
  float m_floatValue = 0.0f;
  Utf8String m_text;
  ConfigFile* m_owner = nullptr;
  uint32_t m_key = 0;
};

}  // namespace orvyn::foundation
