/*
 * Cuts a copy of the text into tokens in one pass, then serves them in order through a cursor.
 * Split has to run before the first read, because the count stays 0 until FinishSplit sets it and
 * Next answers with an empty token until then. The number reads go through Next, so they move the
 * cursor as well.
 */
#include "foundation/config/config_tokenizer.h"

#include "foundation/config/config_number.h"

namespace orvyn::foundation {
namespace {

bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Index of the first separator at or after 'from', or 'size' when there is none.
size_t FindSeparator(const char* text, size_t size, size_t from) {
  while (from < size && !IsSeparator(text[from]))
    ++from;
  return from;
}

size_t FindByteFrom(const char* text, size_t size, size_t from, char byte) {
  while (from < size && text[from] != byte)
    ++from;
  return from;
}

}  // namespace

ConfigTokenizer::ConfigTokenizer(const Utf8String& text, size_t reserveCount) : m_text(text) {
  m_tokens.reserve(reserveCount);
}

ConfigTokenizer::~ConfigTokenizer() = default;

void ConfigTokenizer::AddToken(const char* bytes, size_t count) {
  m_tokens.emplace_back(bytes, count);
}

void ConfigTokenizer::FinishSplit() {
  m_count = m_tokens.size();
  m_text.Clear();
}

void ConfigTokenizer::Split() {
  const char* text = m_text.CStr();
  const size_t size = m_text.ByteLength();
  size_t i = 0;
  while (i < size) {
    const char c = text[i];
    if (IsSeparator(c)) {
      ++i;
    } else if (c == '<') {
      const size_t close = FindByteFrom(text, size, i + 1, '>');
      if (close < size) {
        AddToken(text + i, close + 1 - i);
        i = close + 1;
      } else {
        // No closing bracket: in "<ab 12" the scan resumes at the blank, so "<ab" is lost and "12"
        // still becomes a token.
        const size_t next = FindSeparator(text, size, i);
        if (next >= size)
          break;
        i = next;
      }
    } else if (c == '"') {
      const size_t close = FindByteFrom(text, size, i + 1, '"');
      if (close < size) {
        // A pair of quotes with nothing between them still adds a token, an empty one; HasMore,
        // not emptiness, tells whether tokens are left.
        AddToken(text + i + 1, close - i - 1);
        i = close + 1;
      } else {
        const size_t next = FindSeparator(text, size, i + 1);
        if (next >= size)
          break;
        i = next;
      }
    } else {
      // Quotes and brackets count only at the start of a token: a"b c" gives the two tokens a"b
      // and c".
      const size_t end = FindSeparator(text, size, i);
      AddToken(text + i, end - i);
      i = end;
    }
  }
  FinishSplit();
}

const Utf8String& ConfigTokenizer::Next() {
  // Static because a reference is returned. The cursor does not move past the end, so a StepBack
  // after a failed read lands on the last token.
  static const Utf8String kNone;
  if (m_cursor >= m_count)
    return kNone;
  return m_tokens[static_cast<size_t>(m_cursor++)];
}

uint32_t ConfigTokenizer::NextUint() {
  return ParseUnsignedLong(Next().CStr(), 0);
}

float ConfigTokenizer::NextFloat() {
  return NarrowToFloat(ParseDouble(Next().CStr()));
}

void ConfigTokenizer::StepBack() noexcept {
  if (m_cursor > 0)
    --m_cursor;
}

void ConfigTokenizer::Destroy() {
  m_tokens.clear();
  // Clearing alone would keep the vector's capacity.
  m_tokens.shrink_to_fit();
  m_text.Clear();
  m_count = 0;
  m_cursor = 0;
}

}  // namespace orvyn::foundation
