/*
 * Turns a map of keys and values into one framed text for a command line, and back. Encode stamps
 * the map with the tick count, joins the entries, pads and enciphers them, and wraps the base64
 * body in a prefix, a check character and a closing marker; Decode undoes this and refuses text
 * that does not fit. The key does not travel along: both ends draw it from the tick count, and the
 * check character shows a reader that the writer was in the period before. Freshness is judged
 * separately, so a stale text still decodes but counts no entries.
 */
#include "foundation/args/encoded_arguments.h"

#include <cstdio>
#include <cstring>

#include "foundation/args/encoded_arguments_constants.h"
#include "foundation/codec/base64.h"
#include "foundation/codec/blowfish_context.h"

namespace orvyn::foundation {
namespace ea = encoded_arguments;

namespace {

std::string Escaped(std::string_view text) {
  std::string out(text);
  EscapeArgumentSpaces(out);
  return out;
}

bool IsDecimal(std::string_view text) {
  if (text.empty())
    return false;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
  }
  return true;
}

}  // namespace

EncodedArguments::EncodedArguments(const platform::Clock& clock)
    : m_clock(clock), m_version(ea::CURRENT_VERSION) {}

void EncodedArguments::SetRaw(std::string_view key, std::string_view value) {
  if (value.empty()) {
    m_entries.erase(std::string(key));
  } else {
    m_entries[std::string(key)] = std::string(value);
  }
}

// Escaping also keeps callers' keys apart from the stamp: a key " T" is stored with two blanks and
// cannot overwrite the stamp's single-blank entry.
void EncodedArguments::SetText(std::string_view key, std::string_view value) {
  SetRaw(Escaped(key), Escaped(value));
}

void EncodedArguments::SetNumber(std::string_view key, uint64_t value) {
  SetText(key, std::to_string(value));
}

void EncodedArguments::StampTime() {
  m_entries[ea::STAMP_KEY] = std::to_string(m_clock.TickCount());
}

// A stamp of 100 and a=b give " T =100 /a =b". The stamp's leading blank sorts it ahead of keys
// that begin with a letter or digit.
std::string EncodedArguments::EntriesText() const {
  std::string text;
  for (const auto& [key, value] : m_entries) {
    if (!text.empty())
      text += " /";
    text += key;
    text += " =";
    text += value;
  }
  return text;
}

const std::string* EncodedArguments::GetKeyText(int32_t version) {
  if (!m_keyText.empty())
    return &m_keyText;
  if (version != ea::CURRENT_VERSION)
    return nullptr;
  // Tick 0x12345678 gives the base 0x12300000, the key text "12300000" and the check index 0x123 &
  // 0xF = 3.
  m_timeBase = m_clock.TickCount() & ea::PERIOD_MASK;
  auto makeKey = [this] {
    char key[9];
    std::snprintf(key, sizeof key, "%08x", m_timeBase);
    m_keyText.assign(key, 8);
    m_checkIndex = (m_timeBase >> ea::PERIOD_BITS) & ea::CHECK_INDEX_MASK;
  };
  makeKey();
  // A writer comes without a check character and is given its own; a reader brings the received
  // one, and a mismatch moves it back one period. The step is taken once and not checked again, so
  // a text two periods old gets a wrong key here and is left for Decode to refuse.
  if (m_checkCharacter == ea::NO_CHECK_CHARACTER) {
    m_checkCharacter = CheckCharacterFor(m_checkIndex);
  } else if (CheckCharacterFor(m_checkIndex) != m_checkCharacter) {
    // The writer drew its key in the period before ours.
    m_timeBase -= ea::PERIOD_MS;
    makeKey();
  }
  return &m_keyText;
}

size_t EncodedArguments::GetKeyLength() {
  const std::string* key = GetKeyText(m_version);
  return key ? key->size() : 0;
}

char EncodedArguments::CheckCharacterFor(uint32_t checkIndex) {
  return ea::CHECK_ALPHABET[ea::CHECK_POSITIONS[checkIndex & 63]];
}

uint32_t EncodedArguments::CheckIndexOf(char character) {
  const char* found = character ? std::strchr(ea::CHECK_ALPHABET, character) : nullptr;
  size_t position = found ? static_cast<size_t>(found - ea::CHECK_ALPHABET) : 0;
  return ea::CHECK_POSITIONS[position];
}

const std::string& EncodedArguments::Encode() {
  m_text.clear();
  StampTime();
  std::string padded = EntriesText();
  // Adds one to eight zero bytes, even to an aligned text: 19 bytes grow to 24, and so do 16.
  // Decode needs at least one zero to find where the entries end.
  padded.resize((padded.size() / 8 + 1) * 8, '\0');

  m_checkCharacter = ea::NO_CHECK_CHARACTER;
  const std::string* key = GetKeyText(m_version);
  if (key) {
    BlowfishContext cipher;
    BlowfishContext::Init(&cipher, key->data(), key->size());
    BlowfishContext::EncryptBlocks(&cipher, padded.data(), padded.data(), padded.size());
  }
  // The call without an output only measures; the second one writes.
  std::string body(Base64UrlEncode(padded.data(), padded.size(), nullptr), '\0');
  Base64UrlEncode(padded.data(), padded.size(), body.data());

  m_text = BuildArgumentPrefix(m_version);
  m_text += body;
  if (m_version > 1)
    m_text += m_checkCharacter;
  m_text += ea::CLOSING_MARKER;
  return m_text;
}

bool EncodedArguments::Decode(std::string_view text) {
  // Cleared ahead of the checks, so that each refusal leaves an empty map.
  m_entries.clear();
  m_text.assign(text);
  if (text.size() <= 8)
    return false;

  size_t tag = text.find(ea::TAG);
  int32_t version = 1;
  // A missing tag leaves version 1, and a short or non-decimal number gives 0; both then fail the
  // comparison with the current version.
  if (tag != std::string_view::npos) {
    std::string_view digits = text.substr(tag + 4, 4);
    version = digits.size() == 4 ? static_cast<int32_t>(ParseDecimal(digits)) : 0;
  }
  // Neither the body nor the check character can hold '*', so the first match ends the frame.
  // Without a marker the body runs to the end of the text and the key is that of the reader's own
  // period.
  size_t closing = text.find(ea::CLOSING_MARKER);
  char received = ea::NO_CHECK_CHARACTER;
  if (version > 1 && closing != std::string_view::npos && closing > 0)
    received = text[closing - 1];
  if (tag == std::string_view::npos || version != ea::CURRENT_VERSION)
    return false;

  m_checkCharacter = received;
  const std::string* key = GetKeyText(version);
  if (!key)
    return false;

  size_t bodyStart = tag + 8;
  size_t bodyEnd = text.size();
  if (closing != std::string_view::npos)
    bodyEnd = received != ea::NO_CHECK_CHARACTER ? closing - 1 : closing;
  // A closing marker ahead of the body puts bodyEnd below bodyStart; without this test the length
  // below would wrap.
  if (bodyEnd <= bodyStart)
    return false;
  std::string_view body = text.substr(bodyStart, bodyEnd - bodyStart);

  std::string bytes(Base64UrlDecode(body.data(), body.size(), nullptr), '\0');
  bytes.resize(Base64UrlDecode(body.data(), body.size(), bytes.data()));
  // Only whole padded blocks can be the suite's own; anything else is refused rather than parsed
  // as whatever the wrong bytes happen to form.
  if (bytes.empty() || bytes.size() % 8 != 0)
    return false;
  BlowfishContext cipher;
  BlowfishContext::Init(&cipher, key->data(), key->size());
  BlowfishContext::DecryptBlocks(&cipher, bytes.data(), bytes.data(), bytes.size());

  // From the first zero on, one to eight bytes must remain, all of them zero: 19 bytes of entries
  // in 24 leave five. Bytes deciphered with a wrong key can pass by chance, which is why the stamp
  // is checked after parsing.
  size_t end = bytes.find('\0');
  if (end == std::string::npos || bytes.size() - end > 8 ||
      bytes.find_first_not_of('\0', end) != std::string::npos) {
    return false;
  }
  Parse(std::string_view(bytes.data(), end));
  if (!HasWellFormedStamp()) {
    m_entries.clear();
    return false;
  }
  return true;
}

void EncodedArguments::StoreEntry(const std::string& key, const std::string& value) {
  if (value.empty()) {
    m_entries.erase(key);
  } else {
    m_entries[key] = value;
  }
}

// A blank and the character after it form one token: " =" starts the value, " /" stores the entry,
// and a doubled blank is text. Keys keep the doubled form because Get looks them up escaped, while
// values come out plain: "a  b =c  d" gives the key "a  b" and the value "c d".
void EncodedArguments::Parse(std::string_view text) {
  m_entries.clear();
  std::string key;
  std::string value;
  bool valueMode = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c != ' ') {
      (valueMode ? value : key) += c;
      continue;
    }
    // A single blank at the very end has no partner and closes the entry.
    if (i + 1 == text.size()) {
      StoreEntry(key, value);
      return;
    }
    char next = text[++i];
    if (next == 'T') {
      key += ea::STAMP_KEY;
    } else if (next == '=') {
      valueMode = true;
    } else if (next == '/') {
      StoreEntry(key, value);
      key.clear();
      value.clear();
      valueMode = false;
    } else if (valueMode) {
      value += next;
    } else {
      key += ' ';
      key += next;
    }
  }
  // Unlike an entry closed by " /", a last one without a value erases nothing: "k =v /k =" leaves
  // k at "v".
  if (!key.empty() && !value.empty())
    m_entries[key] = value;
}

bool EncodedArguments::HasWellFormedStamp() const {
  auto stamp = m_entries.find(ea::STAMP_KEY);
  return stamp != m_entries.end() && IsDecimal(stamp->second);
}

const std::string& EncodedArguments::Get(std::string_view key) const {
  auto found = m_entries.find(Escaped(key));
  return found == m_entries.end() ? m_emptyValue : found->second;
}

// Get cannot reach this entry, since it would double the blank in the stamp's key.
const std::string& EncodedArguments::GetStamp() const {
  auto found = m_entries.find(ea::STAMP_KEY);
  return found == m_entries.end() ? m_emptyValue : found->second;
}

bool EncodedArguments::GetEntry(size_t index, std::string& key, std::string& value) const {
  for (const auto& [entryKey, entryValue] : m_entries) {
    if (entryKey == ea::STAMP_KEY)
      continue;
    // The index counts down on entries other than the stamp; when it runs past the last one, key
    // and value stay as the caller had them.
    if (index-- == 0) {
      key = entryKey;
      value = entryValue;
      return true;
    }
  }
  return false;
}

bool EncodedArguments::IsFresh() const {
  auto found = m_entries.find(ea::STAMP_KEY);
  if (found == m_entries.end())
    return false;
  uint64_t stamp = ParseDecimal(found->second);
  uint32_t now = m_clock.TickCount();
  // Zero is also what ParseDecimal returns for text that is no number. A stamp above the current
  // count was taken in another boot or before the 32-bit count wrapped.
  if (stamp == 0 || stamp > now)
    return false;
  return now - static_cast<uint32_t>(stamp) <= ea::FRESHNESS_LIMIT_MS;
}

size_t EncodedArguments::GetCount() const {
  if (m_entries.empty() || !IsFresh())
    return 0;
  // IsFresh has just found the stamp, so the size is at least one.
  return m_entries.size() - 1;
}

std::string BuildArgumentPrefix(int32_t version) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "%s%s%04d", ea::OPENING_MARKER, ea::TAG, version);
  return prefix;
}

uint32_t TickCountNow() {
  return platform::GetTickCount32();
}

void EscapeArgumentSpaces(std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    out += c;
    if (c == ' ')
      out += ' ';
  }
  text.swap(out);
}

uint64_t ParseDecimal(std::string_view text) {
  if (!IsDecimal(text))
    return 0;
  uint64_t value = 0;
  for (char c : text)
    value = value * 10 + static_cast<uint64_t>(c - '0');
  return value;
}

std::string GatherEncodedArguments(int argc, const char* const* argv) {
  std::string gathered;
  for (int i = 1; argv && i < argc; ++i) {
    if (!argv[i])
      continue;
    std::string_view argument(argv[i]);
    if (argument.size() > 3 && argument.substr(0, 2) == "//")
      gathered += argument;
  }
  return gathered;
}

// Has to select the same arguments as the overload above, so that both forms of a command line
// gather the same text.
std::string GatherEncodedArguments(const std::vector<std::string>& arguments) {
  std::string gathered;
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.size() > 3 && argument.compare(0, 2, "//") == 0)
      gathered += argument;
  }
  return gathered;
}

}  // namespace orvyn::foundation
