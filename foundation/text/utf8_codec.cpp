/*
 * These stateless conversions rest on two decoders and one encoder. DecodeStrict feeds the
 * conversions out of UTF-8 and turns bad bytes into '*', while DecodeUtf8 accepts loose input and
 * reports only a length and a value. Everything that produces UTF-8 ends in EncodeUtf8. Raw output
 * pointers carry no size, so a caller first passes null to count, then passes a buffer of that
 * size, with one more unit where a terminator is written.
 */
#include "foundation/text/utf8_codec.h"

#include <array>
#include <cstring>

namespace orvyn::foundation {
namespace {

constexpr char32_t kUndecodable = U'*';
constexpr uint8_t kMacroStart = 0x02;
constexpr uint8_t kMacroEnd = 0x03;

inline bool IsContinuation(uint8_t b) noexcept {
  return (b & 0xC0) == 0x80;
}

// Strict decoding for the conversions: a sequence must have all its continuation bytes and must
// not be overlong. Returns the bytes consumed; ok is false when the bytes become '*'.
size_t DecodeStrict(const uint8_t* p, uint32_t& cp, bool& ok) noexcept {
  // Indexed by sequence length, this holds the smallest code point that needs that many bytes. C0
  // AF decodes to 0x2F, below 0x80, so both bytes are consumed and become a single '*'.
  static constexpr uint32_t kMinimum[7] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};
  const uint8_t b0 = p[0];
  const size_t len = Utf8SequenceLength(b0);
  ok = false;
  cp = 0;
  if (len == 0)
    return 1;
  if (len == 1) {
    cp = b0;
    ok = true;
    return 1;
  }
  // The shift leaves just the payload bits of the lead byte. For E2 82 AC the mask is 0x0F, and
  // the value grows from 2 to 0x82 to 0x20AC.
  uint32_t value = b0 & (0x7Fu >> len);
  for (size_t i = 1; i < len; ++i) {
    if (!IsContinuation(p[i]))
      return 1;  // cut short (a zero byte included): only the lead goes
    value = (value << 6) | (p[i] & 0x3Fu);
  }
  if (value < kMinimum[len])
    return len;  // overlong: could hide '.', '/' or a zero
  cp = value;
  ok = true;
  return len;
}

// Size of a well-formed macro sequence at p (p[0] == 0x02) that ends before the terminator,
// else 0. The payload length is a packed integer: one byte value + 1, or a marker 0xF0-0xFE
// followed by the value's non-zero bytes.
size_t MacroSize(const uint8_t* p) noexcept {
  // This check must come before p[2] is read, since the terminator may directly follow the start
  // byte.
  if (p[1] == 0)
    return 0;
  const uint8_t first = p[2];
  size_t header = 3;
  uint64_t payload = 0;
  if (first >= 0x01 && first <= 0xCF) {
    payload = first - 1u;
  } else if (first >= 0xF0 && first <= 0xFE) {
    // Each set bit of the mask names a byte of the value that is present, highest first. F2 gives
    // mask 3, so F2 01 05 means 0x0105 = 261; a byte whose bit is clear counts as zero.
    const unsigned mask = first - 0xF0u + 1u;
    for (int bit = 3; bit >= 0; --bit) {
      if ((mask & (1u << bit)) == 0)
        continue;
      const uint8_t b = p[header];
      if (b == 0)
        return 0;
      payload |= static_cast<uint64_t>(b) << (8 * bit);
      ++header;
    }
  } else {
    return 0;
  }
  const uint64_t endOffset = header + payload;
  // Looking for a zero in the whole payload keeps the read of p[endOffset] within the text,
  // however large the encoded length is.
  for (uint64_t i = header; i < endOffset; ++i) {
    if (p[i] == 0)
      return 0;
  }
  if (p[endOffset] != kMacroEnd)
    return 0;
  return static_cast<size_t>(endOffset + 1);
}

// Walks UTF-8 up to the first zero byte, handing each UTF-16 unit to emit.
template <class Emit>
void WalkUtf8AsUtf16(const char* utf8, Emit&& emit) {
  const auto* p = reinterpret_cast<const uint8_t*>(utf8);
  while (*p != 0) {
    if (*p == kMacroStart) {
      const size_t size = MacroSize(p);
      if (size != 0) {
        p += size;
        continue;
      }
    }
    uint32_t cp = 0;
    bool ok = false;
    // A start byte without a well-formed macro is consumed alone and gives '*', and the bytes
    // after it are decoded as ordinary text. DecodeStrict would accept 0x02 as plain ASCII, so it
    // is not asked.
    const uint8_t* next = p + (*p == kMacroStart ? 1 : DecodeStrict(p, cp, ok));
    p = next;
    if (!ok) {
      emit(static_cast<char16_t>(kUndecodable));
    } else if (cp >= 0x10000 && cp <= 0x10FFFF) {
      // U+1F600 gives v = 0xF600, hence the units D83D and DE00. The low half can use cp directly
      // because subtracting 0x10000 does not touch the low ten bits.
      const uint32_t v = cp - 0x10000;
      emit(static_cast<char16_t>(0xD800 + (v >> 10)));
      emit(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else if (cp < 0xD800 || (cp >= 0xE000 && cp <= 0xFFFF)) {
      emit(static_cast<char16_t>(cp));
    }
    // encoded surrogates and values beyond U+10FFFF leave nothing
  }
}

template <class Units>
size_t Utf16UnitsToUtf8(const Units& units, size_t count, char* out) noexcept {
  size_t written = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t u = units[i];
    if ((u & 0xFC00) != 0xD800) {
      written += EncodeUtf8(u, out != nullptr ? out + written : nullptr);
      continue;
    }
    if (i + 1 >= count)
      break;  // a high surrogate at the end: nothing for it
    const uint32_t v = units[i + 1];
    // The second unit is used up even when it is no low surrogate: D83D followed by "ab" leaves
    // only "b".
    ++i;
    if ((v & 0xFC00) == 0xDC00) {
      const uint32_t cp = 0x10000 + ((u & 0x3FF) << 10) + (v & 0x3FF);
      written += EncodeUtf8(cp, out != nullptr ? out + written : nullptr);
    }
  }
  return written;
}

}  // namespace

size_t Utf8SequenceLength(uint8_t b) noexcept {
  if (b < 0x80)
    return 1;
  if (b < 0xC0)
    return 0;
  if (b < 0xE0)
    return 2;
  if (b < 0xF0)
    return 3;
  if (b < 0xF8)
    return 4;
  if (b < 0xFC)
    return 5;
  if (b < 0xFE)
    return 6;
  return 0;
}

size_t Utf8PrefixLength(const char* bytes, size_t n) noexcept {
  if (n == 0)
    return 0;
  size_t k = n - 1;
  // Steps back to the byte that begins the last character, then checks whether that character ends
  // at n. For 61 E2 82 the lead is at 1 and needs three bytes, so the result is 1.
  while (IsContinuation(static_cast<uint8_t>(bytes[k]))) {
    if (k == 0)
      return 0;
    --k;
  }
  return k + Utf8SequenceLength(static_cast<uint8_t>(bytes[k])) == n ? n : k;
}

size_t Utf8FitLength(const char* text, size_t maxBytes) noexcept {
  // One byte past the limit is enough to tell that the text is too long, so a long text is not
  // scanned to its end. The SIZE_MAX case keeps the addition from wrapping to zero.
  const size_t length = ::strnlen(text, maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes);
  return length <= maxBytes ? length : Utf8PrefixLength(text, maxBytes);
}

size_t DecodeUtf8(const char* lead, uint32_t* codePoint) noexcept {
  const auto* p = reinterpret_cast<const uint8_t*>(lead);
  const size_t len = Utf8SequenceLength(p[0]);
  uint32_t cp = 0;
  size_t used = 1;
  if (len == 1) {
    cp = p[0];
  } else if (len > 1) {
    cp = p[0] & (0x7Fu >> len);
    // The count starts at 1, so a caller that steps by the result always advances. E2 82 followed
    // by a zero returns 2 with code point 0.
    for (; used < len; ++used) {
      if (p[used] == 0) {  // never read past a terminator
        cp = 0;
        break;
      }
      cp = (cp << 6) | (p[used] & 0x3Fu);
    }
  }
  if (codePoint != nullptr)
    *codePoint = cp;
  return used;
}

size_t EncodeUtf8(uint32_t cp, char* out) noexcept {
  size_t len;
  if (cp < 0x80) {
    if (out != nullptr)
      out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800)
    len = 2;
  else if (cp < 0x10000)
    len = 3;
  else if (cp < 0x200000)
    len = 4;
  else if (cp < 0x4000000)
    len = 5;
  else if (cp < 0x80000000u)
    len = 6;
  else
    return 0;
  if (out != nullptr) {
    static constexpr uint8_t kLeadMark[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    // Fills from the back with six bits per byte, and what is left in cp goes into the lead.
    // U+20AC writes AC, then 82, then E2.
    for (size_t i = len - 1; i > 0; --i) {
      out[i] = static_cast<char>(0x80 | (cp & 0x3F));
      cp >>= 6;
    }
    out[0] = static_cast<char>(kLeadMark[len] | cp);
  }
  return len;
}

size_t EncodeUtf8Bmp(uint32_t cp, char* out) noexcept {
  return EncodeUtf8(cp & 0xFFFFu, out);
}

size_t Utf16ToUtf8(const char16_t* utf16, char* out) noexcept {
  size_t count = 0;
  while (utf16[count] != 0)
    ++count;
  return Utf16UnitsToUtf8(utf16, count, out);
}

size_t WideStringToUtf8(const std::u16string& utf16, char* out) noexcept {
  return Utf16UnitsToUtf8(utf16, utf16.size(), out);
}

size_t Utf32ToUtf8(const char32_t* utf32, char* out) noexcept {
  size_t written = 0;
  for (; *utf32 != 0; ++utf32) {
    written += EncodeUtf8(static_cast<uint32_t>(*utf32), out != nullptr ? out + written : nullptr);
  }
  // The buffer therefore needs one byte more than the counting call returned.
  if (out != nullptr)
    out[written] = 0;
  return written;
}

std::u16string& Utf8ToWideString(const char* utf8, std::u16string& out) {
  out.clear();
  WalkUtf8AsUtf16(utf8, [&out](char16_t unit) { out.push_back(unit); });
  return out;
}

size_t Utf8ToUtf16(const char* utf8, char16_t* out) noexcept {
  size_t count = 0;
  if (out == nullptr) {
    // Counting and writing share the same walk, so the count matches the units written later; the
    // buffer needs one more for the zero unit.
    WalkUtf8AsUtf16(utf8, [&count](char16_t) { ++count; });
    return count;
  }
  WalkUtf8AsUtf16(utf8, [&count, out](char16_t unit) { out[count++] = unit; });
  out[count] = 0;
  return count;
}

size_t Utf8ToUtf32String(const char* utf8, std::u32string& out) {
  out.clear();
  // Characters are gathered here and appended 256 at a time, and the append after the loop
  // delivers the remainder.
  std::array<char32_t, 256> chunk{};
  size_t inChunk = 0;
  size_t total = 0;
  const auto* p = reinterpret_cast<const uint8_t*>(utf8);
  while (*p != 0) {
    uint32_t cp = 0;
    bool ok = false;
    p += DecodeStrict(p, cp, ok);
    chunk[inChunk++] = ok ? static_cast<char32_t>(cp) : kUndecodable;
    ++total;
    if (inChunk == chunk.size()) {
      out.append(chunk.data(), inChunk);
      inChunk = 0;
    }
  }
  out.append(chunk.data(), inChunk);
  return total;
}

}  // namespace orvyn::foundation
