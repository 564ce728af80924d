#pragma once
// EncodedArguments: the enciphered key/value text that one program of the suite puts on the command
// line of another. It is obfuscation against casual reading and editing, not protection: never log
// or show the text or what it decodes to.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/clock.h"

namespace orvyn::foundation {

class EncodedArguments {
 public:
  // The clock gives the tick count for the key and the stamp; it must outlive the object.
  explicit EncodedArguments(const platform::Clock& clock = platform::CurrentClock());

  // An empty value removes the key. Keys and values are escaped (every blank doubled).
  void SetText(std::string_view key, std::string_view value);
  void SetNumber(std::string_view key, uint64_t value);
  // As SetText without escaping.
  void SetRaw(std::string_view key, std::string_view value);

  const std::string& Encode();
  // True when the text was framed, deciphered into well-formed padded bytes with a stamp entry and
  // parsed; false otherwise, with an empty map.
  bool Decode(std::string_view text);

  // The value under the (plain) key, or an empty text.
  const std::string& Get(std::string_view key) const;
  // The index-th entry in key order, the stamp skipped; the key comes out escaped.
  bool GetEntry(size_t index, std::string& key, std::string& value) const;
  // Entries without the stamp, or 0 when the stamp is not fresh.
  size_t GetCount() const;
  bool IsFresh() const;

  const std::string& GetStamp() const;
  static const char* GetTrailer() { return "**//"; }
  void SetVersion(int32_t version) { m_version = version; }
  size_t GetKeyLength();
  static uint32_t CheckIndexOf(char character);
  static char CheckCharacterFor(uint32_t checkIndex);

  // Rebuilds the map from an entries text (exposed for tests of the parser).
  void Parse(std::string_view entriesText);
  const std::string& Text() const { return m_text; }

 private:
  void StampTime();
  std::string EntriesText() const;
  const std::string* GetKeyText(int32_t version);
  void StoreEntry(const std::string& key, const std::string& value);
  bool HasWellFormedStamp() const;

  const platform::Clock& m_clock;
  std::map<std::string, std::string> m_entries;  // std::string orders bytes as unsigned
  std::string m_emptyValue;
  std::string m_text;
  uint32_t m_timeBase = 0;
  uint32_t m_checkIndex = 0;
  char m_checkCharacter = '!';
  std::string m_keyText;
  int32_t m_version;
};

std::string BuildArgumentPrefix(int32_t version);
uint32_t TickCountNow();
void EscapeArgumentSpaces(std::string& text);
// Decimal digits to their value (wrapping at 64 bits); 0 for an empty text or any other character.
uint64_t ParseDecimal(std::string_view text);

// Every argument after the program name that is longer than 3 characters and begins with "//",
// appended in order without separators. Null entries are passed over.
std::string GatherEncodedArguments(int argc, const char* const* argv);
std::string GatherEncodedArguments(const std::vector<std::string>& arguments);

}  // namespace orvyn::foundation
