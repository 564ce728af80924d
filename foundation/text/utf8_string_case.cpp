// Case, script and width mappings of a Utf8String, in place. They keep the character count, so
// the count cache is left alone.
#include <cstring>

#include "foundation/text/utf8_string.h"
#include "foundation/text/utf8_text_walk.h"

namespace orvyn::foundation {
namespace {

// Rewrites letters inside a text's own buffer. The case mappings cover ASCII, the accented Latin-1
// letters stored as 0xC3 plus a second byte, and the pair 0xC5 0x92/0x93; the others turn hiragana
// into katakana and full-width forms into ASCII. Accent folding and width narrowing shrink the
// text, so those two also move the terminator and update m_length. Upper-casing asks the helper
// here before changing an ASCII letter, and an entry matches only when it fits in the bytes left
// before the terminator.
bool KeepsLowerAt(const KeepLowerWord* list, const char* at, size_t available) {
  if (list == nullptr)
    return false;
  for (; list->length != 0; ++list) {
    const auto len = static_cast<size_t>(list->length);
    if (list->length > 0 && len <= available && std::memcmp(at, list->text, len) == 0)
      return true;
  }
  return false;
}

// The plain capital of an accented small Latin-1 vowel (second byte after 0xC3), else 0.
char FoldedCapital(uint8_t second) {
  // The ranges skip letters that are not accented vowels, such as 0xA7 (c with cedilla) and 0xB1
  // (n with tilde). For those the result 0 makes ToUpperCase fall back to the accented capital.
  if (second >= 0xA0 && second <= 0xA5)
    return 'A';
  if (second >= 0xA8 && second <= 0xAB)
    return 'E';
  if (second >= 0xAC && second <= 0xAF)
    return 'I';
  if (second >= 0xB2 && second <= 0xB6)
    return 'O';
  if (second >= 0xB9 && second <= 0xBC)
    return 'U';
  return 0;
}

}  // namespace

Utf8String& Utf8String::ToUpperCase(bool initialsOnly, bool everyWord, bool foldAccents,
                                    const KeepLowerWord* keepLower) {
  size_t i = 0;
  while (i < m_length) {
    if (initialsOnly && !everyWord && i > 0)
      break;
    const bool wordStart = i == 0 || m_data[i - 1] == ' ';
    // Skipping byte by byte is enough here, because a UTF-8 continuation byte can never equal the
    // space that marks the next word.
    if (initialsOnly && everyWord && !wordStart) {
      ++i;
      continue;
    }
    const auto b = static_cast<uint8_t>(m_data[i]);
    const auto next = i + 1 < m_length ? static_cast<uint8_t>(m_data[i + 1]) : uint8_t{0};
    if (b >= 'a' && b <= 'z') {
      // A match protects only the letter at i; the walk then goes on with the next byte, not past
      // the whole listed word.
      if (!KeepsLowerAt(keepLower, m_data + i, m_length - 1 - i))
        m_data[i] = static_cast<char>(b - 0x20);
      ++i;
    } else if (b == 0xC3 && ((next >= 0xA0 && next <= 0xB6) || (next >= 0xB8 && next <= 0xBE))) {
      const char capital = FoldedCapital(next);
      if (foldAccents && wordStart && capital != 0) {
        m_data[i] = capital;
        // The two-byte letter has become one byte, so the tail closes the gap. The moved range
        // includes the terminator: 0xC3 0xA9 at a word start becomes 'E' and m_length drops by
        // one.
        std::memmove(m_data + i + 1, m_data + i + 2, m_length - (i + 2));
        --m_length;
        ++i;
      } else {
        // Small and capital forms differ by 0x20 in the second byte: 0xC3 0xA9 becomes 0xC3 0x89.
        // The condition leaves out 0xB7, the division sign, and 0xBF, whose capital is not in this
        // block.
        m_data[i + 1] = static_cast<char>(next - 0x20);
        i += 2;
      }
    } else if (b == 0xC5 && next == 0x93) {
      m_data[i + 1] = static_cast<char>(0x92);
      i += 2;
    } else {
      ++i;
    }
  }
  return *this;
}

Utf8String& Utf8String::ToLowerCase() {
  for (size_t i = 0; m_data[i] != 0;) {
    const auto b = static_cast<uint8_t>(m_data[i]);
    const size_t len = detail::CharBytesAt(m_data + i);
    if (b >= 'A' && b <= 'Z') {
      m_data[i] = static_cast<char>(b + 0x20);
    } else if (len == 2) {
      const auto second = static_cast<uint8_t>(m_data[i + 1]);
      // The gap at 0x97 is the multiplication sign, and 0x9F is the sharp s, already a small
      // letter.
      if (b == 0xC3 && ((second >= 0x80 && second <= 0x96) || (second >= 0x98 && second <= 0x9E))) {
        m_data[i + 1] = static_cast<char>(second + 0x20);
      } else if (b == 0xC5 && second == 0x92) {
        m_data[i + 1] = static_cast<char>(0x93);
      }
    }
    i += len;
  }
  return *this;
}

Utf8String& Utf8String::HiraganaToKatakana() {
  for (size_t i = 0; m_data[i] != 0;) {
    const size_t len = detail::CharBytesAt(m_data + i);
    if (len == 3 && static_cast<uint8_t>(m_data[i]) == 0xE3) {
      const auto second = static_cast<uint8_t>(m_data[i + 1]);
      const auto third = static_cast<uint8_t>(m_data[i + 2]);
      // Katakana lie 0x60 code points above hiragana. A third byte holds six bits, so this means
      // adding 0x20 to it and one to the second byte, or, when that overflows, subtracting 0x20
      // and adding two. For example, 0x81 0x81 becomes 0x82 0xA1, and 0x81 0xA0 becomes 0x83 0x80.
      if (second == 0x81 && third >= 0x81 && third <= 0x9F) {
        m_data[i + 1] = static_cast<char>(0x82);
        m_data[i + 2] = static_cast<char>(third + 0x20);
      } else if (second == 0x81 && third >= 0xA0 && third <= 0xBF) {
        m_data[i + 1] = static_cast<char>(0x83);
        m_data[i + 2] = static_cast<char>(third - 0x20);
      } else if (second == 0x82 && third >= 0x80 && third <= 0x96) {
        m_data[i + 1] = static_cast<char>(0x83);
        m_data[i + 2] = static_cast<char>(third + 0x20);
      }
    }
    i += len;
  }
  return *this;
}

Utf8String& Utf8String::FullWidthToHalfWidth() {
  size_t out = 0;
  size_t in = 0;
  const size_t end = m_length - 1;
  while (in < end) {
    const auto b0 = static_cast<uint8_t>(m_data[in]);
    if (b0 == 0xEF && in + 2 < end) {
      const auto b1 = static_cast<uint8_t>(m_data[in + 1]);
      const auto b2 = static_cast<uint8_t>(m_data[in + 2]);
      if (b1 == 0xBC && b2 >= 0x80 && b2 <= 0xBF) {
        // U+FF01 is 0xEF 0xBC 0x81, and 0x81 - 0x60 gives 0x21, '!'. Writing in place works
        // because out never passes in.
        m_data[out++] = static_cast<char>(b2 - 0x60);
        in += 3;
        continue;
      }
      if (b1 == 0xBD && b2 >= 0x80 && b2 <= 0x9E) {
        m_data[out++] = static_cast<char>(b2 - 0x20);
        in += 3;
        continue;
      }
    }
    m_data[out++] = m_data[in++];
  }
  m_data[out] = 0;
  m_length = out + 1;
  return *this;
}

bool Utf8String::IsAscii() const noexcept {
  for (const char* p = m_data; *p != 0; ++p) {
    if (static_cast<uint8_t>(*p) >= 0x80)
      return false;
  }
  return true;
}

bool Utf8String::HasControlCharacter() const noexcept {
  for (const char* p = m_data; *p != 0; ++p) {
    if (static_cast<uint8_t>(*p) < 0x20)
      return true;
  }
  return false;
}

}  // namespace orvyn::foundation
