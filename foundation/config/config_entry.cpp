/*
 * Keeps one typed value with its default and range. The Make functions build on Named and start a
 * value at its default. The value setters refuse an entry of another type, then store, and call
 * NotifyChanged only when the value differs from before; that hands the entry to its owner. Assign
 * and the moves overwrite everything, owner and key number included, and notify nobody.
 */
#include "foundation/config/config_entry.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "foundation/config/config_file.h"

namespace orvyn::foundation {

// The copy is complete before out is replaced, so text may point into the array that out holds.
void DuplicateText(std::unique_ptr<char[]>& out, const char* text) {
  if (text == nullptr) {
    out.reset();
    return;
  }
  const size_t length = std::strlen(text);
  auto copy = std::make_unique<char[]>(length + 1);
  std::memcpy(copy.get(), text, length + 1);
  out = std::move(copy);
}

ConfigEntry::ConfigEntry() noexcept = default;

ConfigEntry::ConfigEntry(const ConfigEntry& other) {
  Assign(other);
}

ConfigEntry& ConfigEntry::operator=(const ConfigEntry& other) {
  if (this != &other)
    Assign(other);
  return *this;
}

ConfigEntry::ConfigEntry(ConfigEntry&& other) noexcept {
  *this = std::move(other);
}

ConfigEntry& ConfigEntry::operator=(ConfigEntry&& other) noexcept {
  if (this == &other)
    return *this;
  m_uintDefault = other.m_uintDefault;
  m_uintMinimum = other.m_uintMinimum;
  m_uintMaximum = other.m_uintMaximum;
  m_floatDefault = other.m_floatDefault;
  m_floatMinimum = other.m_floatMinimum;
  m_floatMaximum = other.m_floatMaximum;
  // Swapping hands this entry's old texts to other, where FreeContents below then drops them.
  m_defaultText.Swap(other.m_defaultText);
  m_name = std::move(other.m_name);
  m_type = other.m_type;
  m_uintValue = other.m_uintValue;
  m_floatValue = other.m_floatValue;
  m_text.Swap(other.m_text);
  m_owner = other.m_owner;
  m_key = other.m_key;
  // FreeContents leaves owner and key number alone, so the two lines after it must clear them.
  other.FreeContents();
  other.m_owner = nullptr;
  other.m_key = 0;
  return *this;
}

ConfigEntry::~ConfigEntry() = default;

ConfigEntry ConfigEntry::Named(const char* name, ConfigEntryType type) {
  ConfigEntry entry;
  DuplicateText(entry.m_name, name);
  entry.m_type = type;
  return entry;
}

ConfigEntry ConfigEntry::MakeSection(const char* name) {
  return Named(name, CONFIG_ENTRY_SECTION);
}

ConfigEntry ConfigEntry::MakeUint(const char* name, uint32_t defaultValue, uint32_t minimum,
                                  uint32_t maximum) {
  ConfigEntry entry = Named(name, CONFIG_ENTRY_UINT);
  entry.m_uintDefault = defaultValue;
  entry.m_uintMinimum = minimum;
  entry.m_uintMaximum = maximum;
  entry.m_uintValue = defaultValue;
  return entry;
}

ConfigEntry ConfigEntry::MakeFloat(const char* name, float defaultValue, float minimum,
                                   float maximum) {
  ConfigEntry entry = Named(name, CONFIG_ENTRY_FLOAT);
  entry.m_floatDefault = defaultValue;
  entry.m_floatMinimum = minimum;
  entry.m_floatMaximum = maximum;
  entry.m_floatValue = defaultValue;
  return entry;
}

ConfigEntry ConfigEntry::MakeString(const char* name, const Utf8String& defaultText) {
  ConfigEntry entry = Named(name, CONFIG_ENTRY_STRING);
  entry.m_defaultText = defaultText;
  entry.m_text = defaultText;
  return entry;
}

// The owner and key number come along too, so a setter called on a copy notifies the source's
// owner until SetOwner changes that.
void ConfigEntry::Assign(const ConfigEntry& other) {
  // Without this test FreeContents would wipe the very texts about to be copied.
  if (this == &other)
    return;
  FreeContents();
  m_uintDefault = other.m_uintDefault;
  m_uintMinimum = other.m_uintMinimum;
  m_uintMaximum = other.m_uintMaximum;
  m_floatDefault = other.m_floatDefault;
  m_floatMinimum = other.m_floatMinimum;
  m_floatMaximum = other.m_floatMaximum;
  m_defaultText = other.m_defaultText;
  DuplicateText(m_name, other.m_name.get());
  m_type = other.m_type;
  m_uintValue = other.m_uintValue;
  m_floatValue = other.m_floatValue;
  m_text = other.m_text;
  m_owner = other.m_owner;
  m_key = other.m_key;
}

// The numbers, owner and key number stay, but with the type empty the value setters refuse the
// entry.
void ConfigEntry::FreeContents() {
  m_defaultText.Clear();
  m_text.Clear();
  m_name.reset();
  m_type = CONFIG_ENTRY_EMPTY;
}

bool ConfigEntry::HasName(const char* name) const noexcept {
  return m_name != nullptr && name != nullptr && std::strcmp(m_name.get(), name) == 0;
}

void ConfigEntry::NotifyChanged() {
  if (m_owner != nullptr)
    m_owner->NotifyEntryChanged(*this);
}

bool ConfigEntry::SetUint(uint32_t value, RangePolicy policy) {
  if (m_type != CONFIG_ENTRY_UINT)
    return false;
  const uint32_t before = m_uintValue;
  bool inRange = value >= m_uintMinimum && value <= m_uintMaximum;
  if (inRange) {
    m_uintValue = value;
  } else {
    // With range 1 to 4 and default 2, a value of 9 is ignored by keep, becomes 1 by wrap, 4 by
    // clamp and 2 by reset; a value of 0 becomes 4 by wrap and 1 by clamp.
    switch (policy) {
      case RANGE_KEEP:
        break;
      case RANGE_WRAP:
        m_uintValue = value < m_uintMinimum ? m_uintMaximum : m_uintMinimum;
        break;
      case RANGE_CLAMP:
        m_uintValue = value < m_uintMinimum ? m_uintMinimum : m_uintMaximum;
        break;
      case RANGE_RESET:
      // An unknown policy falls back to the default value as well.
      default:
        m_uintValue = m_uintDefault;
        break;
    }
  }
  if (m_uintValue != before)
    NotifyChanged();
  // Tells whether the argument was in range, so false can go with a changed value.
  return inRange;
}

namespace {
// A NaN counts as a difference even against another NaN, so a change to or from it is reported.
bool FloatsDiffer(float a, float b) {
  return std::isnan(a) || std::isnan(b) || a != b;
}
}  // namespace

bool ConfigEntry::SetFloat(float value) {
  if (m_type != CONFIG_ENTRY_FLOAT)
    return false;
  const float before = m_floatValue;
  // Both comparisons are false for a NaN, which therefore takes the default.
  const bool inRange = value >= m_floatMinimum && value <= m_floatMaximum;
  m_floatValue = inRange ? value : m_floatDefault;
  if (FloatsDiffer(before, m_floatValue))
    NotifyChanged();
  return inRange;
}

bool ConfigEntry::SetString(const Utf8String& text) {
  if (m_type != CONFIG_ENTRY_STRING)
    return false;
  if (!text.IsEmpty()) {
    // Compared before the assignment, which would make the two equal.
    const bool changed = m_text != text;
    m_text = text;
    if (changed)
      NotifyChanged();
    return true;
  }
  const bool changed = !m_text.IsEmpty();
  m_text.Clear();
  if (changed)
    NotifyChanged();
  return false;
}

void ConfigEntry::ResetToDefault() {
  switch (m_type) {
    case CONFIG_ENTRY_UINT: {
      const uint32_t before = m_uintValue;
      m_uintValue = m_uintDefault;
      if (before != m_uintValue)
        NotifyChanged();
      break;
    }
    case CONFIG_ENTRY_FLOAT: {
      const float before = m_floatValue;
      m_floatValue = m_floatDefault;
      if (FloatsDiffer(before, m_floatValue))
        NotifyChanged();
      break;
    }
    case CONFIG_ENTRY_STRING: {
      // Going through SetString gives the usual notification, and an empty default empties the
      // text.
      const Utf8String copy(m_defaultText);
      SetString(copy);
      break;
    }
    default:
      break;
  }
}

}  // namespace orvyn::foundation
