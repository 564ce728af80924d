// The text side of ConfigFile: the writer, the reader and whole-file load and save.
#include <cstring>

#include "foundation/config/config_file.h"
#include "foundation/config/config_number.h"

namespace orvyn::foundation {
namespace {

constexpr size_t kWriteReserve = 4096;

// CR, LF and TAB would end the value's line or field, and a '"' would end a quoted value early:
// they are left out so the file always reads back line by line.
bool IsUnwritableInText(char c) {
  return c == '\r' || c == '\n' || c == '\t' || c == '"';
}

void AppendEntryLine(Utf8String& out, const ConfigEntry& entry) {
  const char* name = entry.GetName();
  if (name == nullptr)
    return;
  switch (entry.GetType()) {
    case CONFIG_ENTRY_SECTION:
      out.AppendText("\r\n");
      out.AppendText(name);
      out.AppendText("\r\n");
      break;
    case CONFIG_ENTRY_UINT:
      out.AppendText(name);
      out.AppendText("\t");
      AppendUnsignedText(out, entry.GetUint());
      out.AppendText("\r\n");
      break;
    case CONFIG_ENTRY_FLOAT:
      out.AppendText(name);
      out.AppendText("\t");
      AppendFixedText(out, static_cast<double>(entry.GetFloat()));
      out.AppendText("\r\n");
      break;
    case CONFIG_ENTRY_STRING: {
      const Utf8String& text = entry.GetText();
      Utf8String value;
      // Filtering can only shorten the text, so its full length is enough room.
      value.Reserve(text.ByteLength());
      for (size_t i = 0; i < text.ByteLength(); ++i) {
        if (!IsUnwritableInText(text[i]))
          value += text[i];
      }
      // Decided on the filtered text: a "b" loses its quotes, becomes a b and is written as "a b"
      // because of the blank. An empty text leaves the name and a TAB alone, a case ParseTokens
      // has to recognise.
      const bool quoted = value.FindByte(' ') != Utf8String::npos;
      out.AppendText(name);
      out.AppendText(quoted ? "\t\"" : "\t");
      out.Append(value);
      out.AppendText(quoted ? "\"\r\n" : "\r\n");
      break;
    }
    default:
      break;
  }
}

bool TokenEquals(const Utf8String& token, const char* name) {
  return name != nullptr && token == name;
}

}  // namespace

// ---- writing ---------------------------------------------------------------------------------

void ConfigFile::BuildOwnText(Utf8String& out) {
  // After ApplyOverrides the own slots hold the overriding values, so the recorded ones must be
  // back before the loop below reads the slots. The list is not emptied here, and later writes
  // repeat the step.
  if (!m_pendingValues.empty())
    RestorePendingValues();
  out.Clear();
  out.Reserve(kWriteReserve);
  for (const ConfigEntry& entry : m_entries)
    AppendEntryLine(out, entry);
  // Records follow the last slot, where ParseTokens takes them for custom text and passes them to
  // OnUnparsedText.
  for (const auto& record : m_records) {
    for (const ConfigEntry& entry : record->Entries())
      AppendEntryLine(out, entry);
  }
}

ConfigResult ConfigFile::WriteOwnText(Utf8String& out) {
  // CONFIG_RESULT_INVALID_TEXT means the file on disk is the only copy of a text that could not be
  // read; refusing here stops Save before it reaches the store.
  if (m_state == CONFIG_RESULT_BUSY || m_state == CONFIG_RESULT_INVALID_TEXT)
    return m_state;
  BuildOwnText(out);
  return CONFIG_RESULT_OK;
}

ConfigResult ConfigFile::WriteText(Utf8String& out) {
  const ConfigResult own = WriteOwnText(out);
  if (own != CONFIG_RESULT_OK)
    return own;
  if (m_appended != nullptr && m_appended->GetAppendName() != nullptr) {
    Utf8String appendedText;
    // The call recurses, so a configuration appended to the appended one is written too; the chain
    // must come to an end. The name line written below is what ParseText searches for.
    if (m_appended->WriteText(appendedText) == CONFIG_RESULT_OK) {
      out.AppendText("\n");
      out.AppendText(m_appended->GetAppendName());
      out.AppendText("\n");
      out.Append(appendedText);
    }
  }
  return CONFIG_RESULT_OK;
}

void ConfigFile::RestorePendingValues() {
  for (const ConfigEntry& recorded : m_pendingValues) {
    for (ConfigEntry& slot : m_entries) {
      // Records are matched by name, and the first slot with that name takes the value.
      if (!slot.HasName(recorded.GetName()))
        continue;
      switch (slot.GetType()) {
        case CONFIG_ENTRY_UINT:
          slot.SetUint(recorded.GetUint(), RANGE_RESET);
          break;
        case CONFIG_ENTRY_FLOAT:
          slot.SetFloat(recorded.GetFloat());
          break;
        case CONFIG_ENTRY_STRING: {
          const Utf8String copy(recorded.GetText());
          slot.SetString(copy);
          break;
        }
        default:
          break;
      }
      break;
    }
  }
}

// ---- reading ---------------------------------------------------------------------------------

ConfigResult ConfigFile::ParseText(const Utf8String& text) {
  if (m_state == CONFIG_RESULT_BUSY)
    return m_state;
  ParseOwnText(text);
  if (m_appended != nullptr && m_appended->GetAppendName() != nullptr) {
    const Utf8String name(m_appended->GetAppendName());
    const char* found = std::strstr(text.CStr(), name.CStr());
    // strstr finds an empty name at the very start, which would hand the whole text to the
    // appended configuration.
    if (found != nullptr && !name.IsEmpty()) {
      // The rest begins with the name itself: in a text of 1000 bytes with the name at offset 600
      // it is 400 bytes long. If no slot there bears that name, the appended configuration's
      // ParseTokens skips ahead to the first token that names one.
      const Utf8String rest(found, text.ByteLength() - static_cast<size_t>(found - text.CStr()));
      m_appended->ParseText(rest);
    }
  }
  // Parsing sets no result of its own; Load and OnAsyncLoadDone set CONFIG_RESULT_OK after it.
  return m_state;
}

ConfigResult ConfigFile::ParseOwnText(const Utf8String& text) {
  if (m_state == CONFIG_RESULT_BUSY)
    return m_state;
  ConfigTokenizer tokenizer(text, kTokenReserve);
  tokenizer.Split();
  ParseTokens(tokenizer);
  return m_state;
}

const ConfigEntry* ConfigFile::FindOwnEntryByName(const Utf8String& name, uint32_t* key) const {
  // Goes by key number, so the lowest slot wins when a name occurs twice. Section names match as
  // well, and the key is written only on success.
  for (uint32_t k = 0; k < m_slotCount; ++k) {
    const char* slotName = m_entries[k].GetName();
    if (slotName != nullptr && name == slotName) {
      if (key != nullptr)
        *key = k;
      return &m_entries[k];
    }
  }
  return nullptr;
}

void ConfigFile::ParseTokens(ConfigTokenizer& tokenizer) {
  m_unparsedText.Clear();
  const char* appendName = m_appended != nullptr ? m_appended->GetAppendName() : nullptr;
  // The slot whose name is expected next. It moves in step with the tokens while the text follows
  // key order; otherwise the search below sets both anew. That search stops at a token naming the
  // chosen slot, so the next pass starts on a matching pair.
  uint32_t i = 0;
  bool collectRest = true;
  while (tokenizer.HasMore()) {
    const uint64_t namePosition = tokenizer.GetPosition();
    const Utf8String& nameToken = tokenizer.Next();
    bool passedLastSlot = i >= m_slotCount;
    if (!passedLastSlot) {
      // Slots without a name are gaps in the key numbers and have no line in the text.
      while (i < m_slotCount && m_entries[i].GetName() == nullptr)
        ++i;
      passedLastSlot = i >= m_slotCount;
    }
    if (!passedLastSlot) {
      ConfigEntry& slot = m_entries[i];
      // A slot with one of these names ends the keyed part. The token just read stays consumed, so
      // the collected text starts after it.
      if (slot.HasName(kCustomConfigurationName) || slot.HasName(appendName))
        break;
      if (TokenEquals(nameToken, slot.GetName())) {
        switch (slot.GetType()) {
          case CONFIG_ENTRY_UINT:
            // A name at the very end of the text has no value; the slot keeps the one it has.
            if (tokenizer.HasMore())
              slot.SetUint(tokenizer.NextUint(), RANGE_RESET);
            break;
          case CONFIG_ENTRY_FLOAT:
            if (tokenizer.HasMore())
              slot.SetFloat(tokenizer.NextFloat());
            break;
          case CONFIG_ENTRY_STRING:
            if (tokenizer.HasMore()) {
              const Utf8String& value = tokenizer.Next();
              const uint32_t neighbour = i + 1 < m_slotCount ? i + 1 : m_slotCount - 2;
              const char* neighbourName =
                  neighbour < m_slotCount ? m_entries[neighbour].GetName() : nullptr;
              // With a text slot Title followed by Width, the tokens "Title Width 800" give
              // "Width" as the value. That is the neighbour's name, so Title is left as it was and
              // the next pass reads Width as 800.
              if (neighbourName != nullptr && !TokenEquals(value, neighbourName)) {
                const Utf8String copy(value);
                slot.SetString(copy);
              } else {
                // An empty text was written as the name and a TAB alone: the value token is
                // the next name.
                tokenizer.StepBack();
              }
            }
            break;
          // A section has no value, so its name alone is used up.
          default:
            break;
        }
        ++i;
        continue;
      }
    }

    // Not the expected name, or a name after the last slot (keys may come in any order): go on
    // at the first token from here that names a slot.
    bool found = false;
    // The search includes the current token, so a known key out of order is found at once. With
    // slots Width, Height and Depth, "Depth 3 Width 8" first jumps to Depth and reads 3; then
    // "Width" arrives after the last slot, the search sets the index back to 0 and 8 is read.
    for (uint64_t position = namePosition; position < tokenizer.GetCount(); ++position) {
      // The appended configuration's text is never read into this one's slots.
      if (appendName != nullptr && tokenizer.TokenAt(position) == appendName)
        break;
      uint32_t key = 0;
      if (FindOwnEntryByName(tokenizer.TokenAt(position), &key) != nullptr) {
        i = key;
        tokenizer.Seek(position);
        found = true;
        break;
      }
    }
    if (found)
      continue;
    if (i < m_slotCount) {
      // Slots were still expected but no later token names one: the rest is skipped, and moving to
      // the end leaves the collecting loop below nothing to gather.
      tokenizer.Seek(tokenizer.GetCount());
    } else if (m_slotCount > 0 && m_entries[m_slotCount - 1].GetName() == nullptr) {
      collectRest = false;  // the slots ran out over empty ones: nothing follows the keyed part
    } else {
      tokenizer.Seek(namePosition);  // everything after the keyed part is its custom text
    }
    break;
  }
  if (!collectRest)
    return;
  while (tokenizer.HasMore()) {
    // Tokens are joined again with a blank and a line feed, so "Item" and "3" become "Item \n3
    // \n". The original tabs and line ends are gone, but ParseCustomRecords can split the result
    // again.
    m_unparsedText.Append(tokenizer.Next());
    m_unparsedText.AppendText(" \n");
  }
  if (!m_unparsedText.IsEmpty()) {
    OnUnparsedText();
    m_unparsedText.Clear();
  }
}

// ---- files -----------------------------------------------------------------------------------

ConfigResult ConfigFile::Load(const std::u16string& path) {
  if (m_state == CONFIG_RESULT_BUSY)
    return m_state;
  if (m_store == nullptr) {
    m_state = CONFIG_RESULT_IO_ERROR;
    return m_state;
  }
  std::string data;
  m_state = m_store->Read(path, data);
  if (m_state != CONFIG_RESULT_OK)
    return m_state;
  // Built from a C string, so the text ends at the first zero byte in the file.
  ApplyLoadedText(Utf8String(data.c_str()), path);
  return m_state;
}

void ConfigFile::ApplyLoadedText(const Utf8String& text, const std::u16string& path) {
  if (!text.IsValidUtf8()) {
    RefuseUnreadableText(path);
    return;
  }
  ParseText(text);
  m_state = CONFIG_RESULT_OK;
}

void ConfigFile::RefuseUnreadableText(const std::u16string& path) {
  // A file we cannot read is kept aside under another name and the program goes on as on a
  // first run; only when that fails does the object refuse to save over it.
  const bool setAside = m_store != nullptr && m_store->SetAside(path);
  // CONFIG_RESULT_IO_ERROR does not block WriteOwnText or SaveAsync, so the next save writes a new
  // file under the old name; CONFIG_RESULT_INVALID_TEXT blocks both.
  m_state = setAside ? CONFIG_RESULT_IO_ERROR : CONFIG_RESULT_INVALID_TEXT;
}

ConfigResult ConfigFile::Save(const std::u16string& path) {
  Utf8String text;
  const ConfigResult built = WriteText(text);
  if (built != CONFIG_RESULT_OK)
    return built;
  if (m_store == nullptr)
    return CONFIG_RESULT_IO_ERROR;
  // The outcome is only returned: unlike SaveAsync, Save leaves the state untouched.
  return m_store->Write(path, text.CStr(), static_cast<uint32_t>(text.ByteLength()));
}

}  // namespace orvyn::foundation
