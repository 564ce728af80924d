/*
 * Holds the numbered entries of a configuration and resolves a key through a tree of linked ones.
 * Lookups such as GetEntry prefer what linked children hold over the object's own slots, while
 * GetCurrentEntry and GetOverrideEntry look at this object alone. A changed entry reports to its
 * owner, whose NotifyEntryChanged climbs to the topmost parent and tells only the listeners there.
 * The store and the records are owned; children, parent and listeners are plain links. Links must
 * not form a ring, as neither lookup nor notification checks for one.
 */
#include "foundation/config/config_file.h"

#include <utility>

namespace orvyn::foundation {

ConfigFile::ConfigFile(uint32_t slotCount)
    : m_slotCount(slotCount), m_entries(slotCount), m_overrides(slotCount) {
  m_pendingValues.reserve(10);
}

ConfigFile::~ConfigFile() {
  // Detached listeners have no owner left, so a later AddListener elsewhere does not call into
  // this object.
  for (ConfigListener* listener = m_listeners; listener != nullptr;) {
    ConfigListener* next = listener->m_next;
    listener->m_owner = nullptr;
    listener->m_next = nullptr;
    listener = next;
  }
  m_listeners = nullptr;
  // Links are not owned; clear those that point back here so no one follows a dead pointer.
  for (ConfigFile* child : m_children) {
    if (child != nullptr && child->m_parent == this)
      child->m_parent = nullptr;
  }
  if (m_parent != nullptr) {
    for (ConfigFile*& sibling : m_parent->m_children) {
      if (sibling == this)
        sibling = nullptr;
    }
  }
}

void ConfigFile::OnUnparsedText() {}

bool ConfigFile::IsValid() const {
  return true;
}

const char* ConfigFile::GetAppendName() const {
  return nullptr;
}

bool ConfigFile::SetEntry(uint32_t key, const ConfigEntry& entry) {
  if (key >= m_slotCount)
    return false;
  ConfigEntry& slot = m_entries[key];
  // Assign also copies the source's owner and key number, so SetOwner has to follow; no listener
  // is told.
  slot.Assign(entry);
  slot.SetOwner(this, key);
  return true;
}

ConfigEntry& ConfigFile::GetEntry(uint32_t key) {
  if (key >= m_slotCount) {
    // Emptied on each such call because an earlier caller may have stored something in it through
    // the reference.
    m_outOfRange.FreeContents();
    return m_outOfRange;
  }
  // The first typed entry wins: children in slot order, each asking its own children first, then
  // the override, then the own entry, even if that is empty.
  for (ConfigFile* child : m_children) {
    if (child == nullptr)
      continue;
    ConfigEntry& entry = child->GetEntry(key);
    if (entry.IsTyped())
      return entry;
  }
  if (m_overrides[key].IsTyped())
    return m_overrides[key];
  return m_entries[key];
}

ConfigEntry& ConfigFile::GetEntryTwoLevels(uint32_t key) {
  if (key >= m_slotCount) {
    m_outOfRange.FreeContents();
    return m_outOfRange;
  }
  for (ConfigFile* child : m_children) {
    // A child with too few slots is passed over together with its own children.
    if (child == nullptr || key >= child->m_slotCount)
      continue;
    for (ConfigFile* grandchild : child->m_children) {
      if (grandchild == nullptr)
        continue;
      ConfigEntry& entry = grandchild->GetEntry(key);
      if (entry.IsTyped())
        return entry;
    }
    if (child->m_overrides[key].IsTyped())
      return child->m_overrides[key];
    if (child->m_entries[key].IsTyped())
      return child->m_entries[key];
  }
  // This object's own overrides play no part here, unlike in GetEntry.
  return m_entries[key];
}

ConfigEntry* ConfigFile::FindEntryByName(const char* name, uint32_t first, uint32_t last) {
  if (name == nullptr)
    return nullptr;
  for (ConfigFile* child : m_children) {
    if (child == nullptr)
      continue;
    ConfigEntry* entry = child->FindEntryByName(name, first, last);
    if (entry != nullptr && entry->IsTyped())
      return entry;
  }
  // last is exclusive here, whereas ResetEntries includes it; overrides are not searched.
  const uint32_t end = last < m_slotCount ? last : m_slotCount;
  for (uint32_t key = first; key < end; ++key) {
    if (m_entries[key].HasName(name))
      return &m_entries[key];
  }
  return nullptr;
}

const ConfigEntry& ConfigFile::GetCurrentEntry(uint32_t key) const {
  // An out-of-range key reads as an empty entry with the number 0.
  static const ConfigEntry kEmpty;
  return key < m_slotCount ? m_entries[key] : kEmpty;
}

const ConfigEntry& ConfigFile::GetOverrideEntry(uint32_t key) const {
  static const ConfigEntry kEmpty;
  return key < m_slotCount ? m_overrides[key] : kEmpty;
}

void ConfigFile::ResetEntry(uint32_t key) {
  ResetEntries(key, key);
}

void ConfigFile::ResetEntries(uint32_t first, uint32_t last) {
  // With no slots, m_slotCount - 1 below would wrap to 4294967295.
  if (first > last || m_slotCount == 0)
    return;
  // The loop stops at the last slot, which also keeps 'key' from wrapping at the top.
  const uint32_t end = last < m_slotCount ? last : m_slotCount - 1;
  // With 17 slots, resetting 20 to 20 gives end 16 and no pass. GetEntry may hand back a child's
  // entry or an override, and then that one is reset.
  for (uint32_t key = first; key <= end; ++key)
    GetEntry(key).ResetToDefault();
}

void ConfigFile::CopyValuesFrom(const ConfigFile& other) {
  const uint32_t end = other.m_slotCount < m_slotCount ? other.m_slotCount : m_slotCount;
  for (uint32_t key = 0; key < end; ++key) {
    // Sections here stay as they are. A copied slot takes the other's name, type, default and
    // range as well as its value.
    if (!m_entries[key].IsValueEntry() || !other.m_entries[key].IsTyped())
      continue;
    SetEntry(key, other.m_entries[key]);
  }
}

void ConfigFile::LinkChild(int slot, ConfigFile* child) {
  if (slot < 0 || slot >= kConfigChildSlots || child == this)
    return;
  ConfigFile*& held = m_children[static_cast<size_t>(slot)];
  // A replaced child no longer reports its changes here.
  if (held != nullptr && held != child && held->m_parent == this)
    held->m_parent = nullptr;
  held = child;
  if (child != nullptr)
    child->m_parent = this;
}

bool ConfigFile::UnlinkChild(int slot, ConfigFile* child) {
  if (slot < 0 || slot >= kConfigChildSlots)
    return false;
  ConfigFile*& held = m_children[static_cast<size_t>(slot)];
  if (held == nullptr)
    return true;
  if (held != child)
    return false;
  if (held->m_parent == this)
    held->m_parent = nullptr;
  held = nullptr;
  return true;
}

ConfigFile* ConfigFile::GetChild(int slot) const {
  if (slot < 0 || slot >= kConfigChildSlots)
    return nullptr;
  return m_children[static_cast<size_t>(slot)];
}

bool ConfigFile::SetAppended(ConfigFile* configuration) {
  m_appended = configuration == this ? nullptr : configuration;
  return true;
}

bool ConfigFile::ClearAppended(ConfigFile* configuration) {
  if (m_appended == nullptr)
    return true;
  if (m_appended != configuration)
    return false;
  m_appended = nullptr;
  return true;
}

void ConfigFile::AddListener(ConfigListener* listener) {
  if (listener == nullptr)
    return;
  // A listener has a single m_next, so it can stand in one list at a time.
  if (listener->m_owner != nullptr)
    listener->m_owner->RemoveListener(listener);
  listener->m_next = m_listeners;
  listener->m_owner = this;
  m_listeners = listener;
}

void ConfigFile::RemoveListener(ConfigListener* listener) {
  if (listener == nullptr)
    return;
  // link points at the pointer to change, so the first listener needs no special case.
  for (ConfigListener** link = &m_listeners; *link != nullptr; link = &(*link)->m_next) {
    if (*link == listener) {
      *link = listener->m_next;
      listener->m_next = nullptr;
      listener->m_owner = nullptr;
      return;
    }
  }
}

void ConfigFile::NotifyEntryChanged(const ConfigEntry& entry) {
  ConfigFile* root = this;
  while (root->m_parent != nullptr)
    root = root->m_parent;
  for (ConfigListener* listener = root->m_listeners; listener != nullptr;) {
    // A listener may remove itself while it is told.
    ConfigListener* next = listener->m_next;
    listener->OnEntryChanged(entry.GetKey(), entry);
    listener = next;
  }
}

void ConfigFile::SetStore(std::unique_ptr<ConfigStore> store) {
  m_store = std::move(store);
}

ConfigRecord& ConfigFile::AddRecord(std::unique_ptr<ConfigRecord> record) {
  if (record == nullptr)
    record = std::make_unique<ConfigRecord>();
  m_records.push_back(std::move(record));
  // The record lives on the heap, so the reference holds until the record is removed.
  return *m_records.back();
}

void ConfigFile::RemoveRecord(const ConfigRecord* record) {
  m_records.remove_if(
      [record](const std::unique_ptr<ConfigRecord>& held) { return held.get() == record; });
}

}  // namespace orvyn::foundation
