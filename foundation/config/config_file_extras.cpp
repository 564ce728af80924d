// ConfigFile members beyond plain load and save: asynchronous load and save, overrides and
// custom records.
#include <algorithm>
#include <utility>

#include "foundation/config/config_file.h"
#include "foundation/config/config_number.h"
#include "foundation/config/prefixed_key_tokenizer.h"

namespace orvyn::foundation {

// ---- asynchronous load and save --------------------------------------------------------------

ConfigResult ConfigFile::LoadAsync(const std::u16string& path, ConfigCompletionRoutine routine,
                                   void* userData) {
  if (m_state == CONFIG_RESULT_BUSY)
    return m_state;
  if (m_store == nullptr) {
    m_state = CONFIG_RESULT_IO_ERROR;
    return m_state;
  }
  // These three are set before ReadAsync because the store may finish inside that call:
  // OnAsyncLoadDone then already uses the routine and its user data and raises the finished flag,
  // which a later reset would wipe out.
  m_asyncRoutine = routine;
  m_asyncUserData = userData;
  m_asyncLoadFinished = false;
  const ConfigResult started = m_store->ReadAsync(path, &ConfigFile::OnAsyncLoadDone, this);
  // A store that finishes at once has already set the state from the text; keep that result.
  if (started != CONFIG_RESULT_OK || !m_asyncLoadFinished)
    m_state = started;
  // If the text was not UTF-8 and could be set aside, a store that finishes at once returns OK
  // from ReadAsync, yet the answer here is CONFIG_RESULT_IO_ERROR, as set by RefuseUnreadableText.
  return m_state;
}

// Static so that it fits the store's plain function pointer; the configuration comes back through
// the request's user data, which LoadAsync filled with its own address.
void ConfigFile::OnAsyncLoadDone(std::unique_ptr<FileRequest> request) {
  if (request == nullptr)
    return;
  auto* configuration = static_cast<ConfigFile*>(request->GetUserData());
  if (configuration == nullptr)
    return;
  if (!request->Succeeded()) {
    configuration->m_state = CONFIG_RESULT_IO_ERROR;
  } else {
    const Utf8String text(request->GetData().c_str());
    if (!text.IsValidUtf8()) {
      configuration->RefuseUnreadableText(request->GetPath());
    } else {
      ConfigTokenizer tokenizer(text, kTokenReserve);
      tokenizer.Split();
      configuration->ParseTokens(tokenizer);
      configuration->m_state = CONFIG_RESULT_OK;
    }
  }
  // The request is released and the state is final before the caller's routine runs. That routine
  // must not destroy the configuration: with a store that finishes at once, LoadAsync still reads
  // its members afterwards.
  request.reset();
  configuration->m_asyncLoadFinished = true;
  if (configuration->m_asyncRoutine != nullptr) {
    configuration->m_asyncRoutine(configuration->m_asyncUserData);
  }
}

ConfigResult ConfigFile::SaveAsync(const std::u16string& path, ConfigCompletionRoutine routine,
                                   void* userData) {
  if (m_state == CONFIG_RESULT_BUSY)
    return m_state;
  m_asyncRoutine = routine;
  m_asyncUserData = userData;
  // Like Save, never over a file whose text could not be read nor set aside: it is the only copy.
  if (m_state != CONFIG_RESULT_INVALID_TEXT) {
    Utf8String text;
    BuildOwnText(text);
    m_state = m_store != nullptr
                  ? m_store->WriteAsync(path, text.CStr(), static_cast<uint32_t>(text.ByteLength()))
                  : CONFIG_RESULT_IO_ERROR;
  }
  // Runs before SaveAsync returns, after success and failure alike, including a save held back by
  // CONFIG_RESULT_INVALID_TEXT; the routine learns the outcome from the state. Only the busy case
  // above returns without calling it.
  if (m_asyncRoutine != nullptr)
    m_asyncRoutine(m_asyncUserData);
  return m_state;
}

// ---- overrides -------------------------------------------------------------------------------

void ConfigFile::SetFromToken(ConfigEntry& entry, const Utf8String& token) {
  // The entry's type decides how the token is read, so "5" becomes a number in one slot and text
  // in another. A section or untyped entry stays as it is.
  switch (entry.GetType()) {
    case CONFIG_ENTRY_UINT:
      entry.SetUint(ParseUnsignedLong(token.CStr(), 0), RANGE_RESET);
      break;
    case CONFIG_ENTRY_FLOAT:
      entry.SetFloat(NarrowToFloat(ParseDouble(token.CStr())));
      break;
    case CONFIG_ENTRY_STRING:
      entry.SetString(token);
      break;
    default:
      break;
  }
}

void ConfigFile::ApplyOverrides(const Utf8String& text, const char* prefix) {
  PrefixedKeyTokenizer tokenizer(text, prefix, kTokenReserve);
  tokenizer.Split();
  ApplyOverrideTokens(tokenizer);
}

void ConfigFile::ApplyOverrideTokens(ConfigTokenizer& tokenizer) {
  // An unknown name uses up one token only, and its value is then tried as a name too. With "Old 5
  // Width 800" and a Width slot, "Old" and "5" are passed over and Width takes 800.
  while (tokenizer.HasMore()) {
    const Utf8String& name = tokenizer.Next();
    uint32_t key = 0;
    if (FindOwnEntryByName(name, &key) == nullptr || !m_entries[key].IsValueEntry())
      continue;
    if (!tokenizer.HasMore())
      break;
    const Utf8String& value = tokenizer.Next();
    ConfigEntry& entry = m_entries[key];
    // Only the value from before the first override goes back into the file: a key overridden
    // again keeps its first record.
    const bool recorded =
        std::any_of(m_pendingValues.begin(), m_pendingValues.end(),
                    [&](const ConfigEntry& pending) { return pending.HasName(entry.GetName()); });
    // The copy has to be taken before SetFromToken changes the slot. If Width is 1024 and gets
    // overridden by 800 and then 640, the list keeps the single record 1024.
    if (!recorded) {
      ConfigEntry previous(entry);
      previous.SetOwner(nullptr, key);
      m_pendingValues.push_back(std::move(previous));
    }
    SetFromToken(entry, value);
    // Copied from the slot after the change, so both hold the same value. RestorePendingValues
    // puts back the own slot alone, and lookups that ask the override slot first still see the
    // override after a save.
    m_overrides[key].Assign(entry);
    m_overrides[key].SetOwner(this, key);
  }
}

// ---- custom records --------------------------------------------------------------------------

void ConfigFile::ParseCustomRecords(const ConfigEntry* schema, size_t count) {
  if (schema == nullptr || count == 0)
    return;
  // ParseTokens clears this text as soon as OnUnparsedText returns, so the call belongs inside
  // that handler; afterwards there is nothing left to split.
  ConfigTokenizer tokenizer(m_unparsedText, kTokenReserve);
  tokenizer.Split();
  ConfigRecord* current = nullptr;
  while (tokenizer.HasMore()) {
    const Utf8String& token = tokenizer.Next();
    for (size_t i = 0; i < count; ++i) {
      const char* name = schema[i].GetName();
      if (name == nullptr || token != name)
        continue;
      if (schema[i].GetType() == CONFIG_ENTRY_SECTION) {
        // With a section "Item" and a value "Count" in the schema, "Item Count 3 Item Count 7"
        // gives two records holding 3 and 7. Values ahead of the first section have no record and
        // are passed over.
        current = &AddRecord(std::make_unique<ConfigRecord>(schema, count));
      } else if (schema[i].IsValueEntry() && current != nullptr) {
        SetRecordValue(*current, schema[i].GetType(), name, tokenizer);
      }
      break;
    }
  }
}

void ConfigFile::SetRecordValue(ConfigRecord& record, ConfigEntryType type, const char* name,
                                ConfigTokenizer& tokenizer) {
  // The loop goes on after a match, so a name that occurs twice in the record takes two values in
  // a row. An entry whose value is missing keeps what it was copied with from the schema.
  for (ConfigEntry& entry : record.Entries()) {
    if (!tokenizer.HasMore())
      return;
    if (entry.GetType() != type || !entry.HasName(name))
      continue;
    const Utf8String& value = tokenizer.Next();
    if (record.HasEntryNamed(value.CStr())) {
      // The next name, not a value: it is read again as the next key.
      tokenizer.StepBack();
      continue;
    }
    SetFromToken(entry, value);
  }
}

}  // namespace orvyn::foundation
