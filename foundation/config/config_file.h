#pragma once
// ConfigFile: a fixed array of typed slots addressed by key number, read from and written to a
// tab-separated text through an owned ConfigStore.
//
// Lookups ask up to four child configurations first (in slot order, grandchildren before
// children), then the override slot, then the configuration's own slot. Changes of value are
// told to the listeners of the root configuration. Key numbers at or above the slot count answer
// an empty entry and are never stored.
//
// Text format: one line per named slot in key order, lines ending in CR LF; a section is an
// empty line and its name; an unsigned value "name\tvalue", a float "name\t%f", a text
// "name\ttext", quoted when it holds a blank. The reader matches names to slots in key order and
// finds its way back by name after a name it did not expect.
#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "foundation/config/config_entry.h"
#include "foundation/config/config_listener.h"
#include "foundation/config/config_record.h"
#include "foundation/config/config_store.h"
#include "foundation/config/config_tokenizer.h"
#include "foundation/config/config_types.h"
#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {

// Called when an asynchronous load or save has finished; the configuration's state holds the
// result.
using ConfigCompletionRoutine = void (*)(void* userData);

inline constexpr int kConfigChildSlots = 4;
inline constexpr const char* kCustomConfigurationName = "<CUSTOM CONFIGURATION>";

class ConfigFile {
 public:
  explicit ConfigFile(uint32_t slotCount);
  virtual ~ConfigFile();
  ConfigFile(const ConfigFile&) = delete;
  ConfigFile& operator=(const ConfigFile&) = delete;

  // Told after parsing when tokens followed the keyed part; the text is cleared after the call.
  virtual void OnUnparsedText();
  virtual bool IsValid() const;
  // The name line under which this configuration follows another one in the same file.
  virtual const char* GetAppendName() const;

  uint32_t GetSlotCount() const noexcept { return m_slotCount; }
  ConfigResult GetState() const noexcept { return m_state; }

  // ---- slots -----------------------------------------------------------------------------
  // Stores a deep copy in slot 'key'; false (nothing stored) for a key at or above the count.
  bool SetEntry(uint32_t key, const ConfigEntry& entry);
  // Children first, then the override slot, then the own slot.
  ConfigEntry& GetEntry(uint32_t key);
  // For each set child: its children's, override or own typed entry; then the own slot.
  ConfigEntry& GetEntryTwoLevels(uint32_t key);
  // The children's typed entry of that name first; then the own slots in [first, min(last, N)).
  ConfigEntry* FindEntryByName(const char* name, uint32_t first, uint32_t last);
  // The own slot and the override slot, without the children.
  const ConfigEntry& GetCurrentEntry(uint32_t key) const;
  const ConfigEntry& GetOverrideEntry(uint32_t key) const;
  void ResetEntry(uint32_t key);
  // Keys first to last, both included, through GetEntry.
  void ResetEntries(uint32_t first, uint32_t last);
  // For every key where this slot holds a value and the other's slot is typed, takes a copy of
  // the other's own entry.
  void CopyValuesFrom(const ConfigFile& other);

  // ---- links -----------------------------------------------------------------------------
  void LinkChild(int slot, ConfigFile* child);
  // True when the slot is empty or held this child (then cleared); false for another one.
  bool UnlinkChild(int slot, ConfigFile* child);
  ConfigFile* GetChild(int slot) const;
  ConfigFile* GetParent() const noexcept { return m_parent; }
  bool SetAppended(ConfigFile* configuration);
  bool ClearAppended(ConfigFile* configuration);
  ConfigFile* GetAppended() const noexcept { return m_appended; }

  // ---- listeners -------------------------------------------------------------------------
  void AddListener(ConfigListener* listener);
  void RemoveListener(ConfigListener* listener);
  // Tells every listener of the root configuration, head first.
  void NotifyEntryChanged(const ConfigEntry& entry);

  // ---- store, load and save --------------------------------------------------------------
  void SetStore(std::unique_ptr<ConfigStore> store);
  ConfigStore* GetStore() const noexcept { return m_store.get(); }
  ConfigResult Load(const std::u16string& path);
  ConfigResult Save(const std::u16string& path);
  ConfigResult LoadAsync(const std::u16string& path, ConfigCompletionRoutine routine,
                         void* userData);
  ConfigResult SaveAsync(const std::u16string& path, ConfigCompletionRoutine routine,
                         void* userData);
  static void OnAsyncLoadDone(std::unique_ptr<FileRequest> request);

  // ---- text ------------------------------------------------------------------------------
  ConfigResult ParseText(const Utf8String& text);
  ConfigResult ParseOwnText(const Utf8String& text);
  void ParseTokens(ConfigTokenizer& tokenizer);
  ConfigResult WriteText(Utf8String& out);
  ConfigResult WriteOwnText(Utf8String& out);
  void RestorePendingValues();
  const Utf8String& GetUnparsedText() const noexcept { return m_unparsedText; }

  // ---- overrides -------------------------------------------------------------------------
  // Applies "PFX.Key = value" lines whose prefix matches; the previous values are kept and put
  // back before every write, so overrides never reach the file.
  void ApplyOverrides(const Utf8String& text, const char* prefix);
  void ApplyOverrideTokens(ConfigTokenizer& tokenizer);
  const std::vector<ConfigEntry>& GetPendingValues() const noexcept { return m_pendingValues; }

  // ---- records ---------------------------------------------------------------------------
  ConfigRecord& AddRecord(std::unique_ptr<ConfigRecord> record);
  const std::list<std::unique_ptr<ConfigRecord>>& GetRecords() const noexcept { return m_records; }
  void RemoveRecord(const ConfigRecord* record);
  // Builds records from the unparsed text: a schema section name starts a record holding copies
  // of all schema entries; a schema value name sets that value in the current record.
  void ParseCustomRecords(const ConfigEntry* schema, size_t count);
  void SetRecordValue(ConfigRecord& record, ConfigEntryType type, const char* name,
                      ConfigTokenizer& tokenizer);

 private:
  void BuildOwnText(Utf8String& out);
  void SetFromToken(ConfigEntry& entry, const Utf8String& token);
  void ApplyLoadedText(const Utf8String& text, const std::u16string& path);
  // For a loaded text that is not UTF-8: sets the file aside (state 4) or, when that fails,
  // keeps every later save off it (state 2).
  void RefuseUnreadableText(const std::u16string& path);
  const ConfigEntry* FindOwnEntryByName(const Utf8String& name, uint32_t* key) const;

  ConfigListener* m_listeners = nullptr;
  ConfigResult m_state = CONFIG_RESULT_NONE;
  uint32_t m_slotCount;
  std::vector<ConfigEntry> m_entries;
  std::vector<ConfigEntry> m_overrides;
  std::unique_ptr<ConfigStore> m_store;
  Utf8String m_unparsedText;
  std::list<std::unique_ptr<ConfigRecord>> m_records;
  std::array<ConfigFile*, kConfigChildSlots> m_children{};
  ConfigFile* m_parent = nullptr;
  ConfigFile* m_appended = nullptr;
  std::vector<ConfigEntry> m_pendingValues;
  ConfigEntry m_outOfRange;  // answered for key numbers at or above the slot count
  ConfigCompletionRoutine m_asyncRoutine = nullptr;
  void* m_asyncUserData = nullptr;
  bool m_asyncLoadFinished = false;
};

}  // namespace orvyn::foundation
