#pragma once
// ConfigTokenizer: splits configuration text into tokens and hands them out through a cursor.
//
// Separators are blank, TAB, CR and LF. A token starting with '<' runs to the first '>' after it
// and keeps both brackets (separators inside belong to it); a token starting with '"' runs to the
// next '"' and drops the quotes. An unclosed '<' or '"' token is dropped together with the
// characters up to the next separator; when no separator follows, splitting ends.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {

// The tokens a configuration text is first reserved for.
constexpr size_t kTokenReserve = 100;

class ConfigTokenizer {
 public:
  ConfigTokenizer(const Utf8String& text, size_t reserveCount);
  virtual ~ConfigTokenizer();
  ConfigTokenizer(const ConfigTokenizer&) = delete;
  ConfigTokenizer& operator=(const ConfigTokenizer&) = delete;

  // Fills the tokens from the text, sets the count and empties the text copy.
  virtual void Split();

  bool HasMore() const noexcept { return m_cursor < m_count; }
  // The token at the cursor, which moves on by one; an empty token once none is left.
  const Utf8String& Next();
  // The next token read as strtoul with base 0 would read it (32-bit).
  uint32_t NextUint();
  // The next token read as atof would read it, narrowed to float.
  float NextFloat();
  void StepBack() noexcept;
  uint64_t GetPosition() const noexcept { return m_cursor; }
  void Seek(uint64_t position) noexcept { m_cursor = position; }
  uint64_t GetCount() const noexcept { return m_count; }
  // The token at an index below the count.
  const Utf8String& TokenAt(uint64_t index) const { return m_tokens[static_cast<size_t>(index)]; }
  // Frees the tokens and the text copy.
  void Destroy();

 protected:
  const Utf8String& Text() const noexcept { return m_text; }
  void AddToken(const char* bytes, size_t count);
  // Sets the count from the tokens and empties the text copy.
  void FinishSplit();

 private:
  uint64_t m_cursor = 0;
  uint64_t m_count = 0;
  Utf8String m_text;
  std::vector<Utf8String> m_tokens;
};

}  // namespace orvyn::foundation
