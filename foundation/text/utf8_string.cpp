/*
 * Utf8String keeps its bytes in m_inline or in the block owned by m_heap, and m_data points at the
 * one in use. m_length counts the terminator, so it is at least 1 and the text itself has m_length
 * - 1 bytes. Most edits follow one order: GrowTo makes room, the bytes and terminator are written,
 * m_length is set and the cached character count is invalidated, to be rebuilt by CharCount when
 * next asked for. Wide and UTF-32 input goes through the codec functions, and ANSI text takes a
 * detour through UTF-16.
 */
#include "foundation/text/utf8_string.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <utility>
#include <vector>

#include "foundation/text/utf8_codec.h"
#include "foundation/text/utf8_text_walk.h"
#include "platform/core/ansi_code_page.h"

namespace orvyn::foundation {
namespace {

// For example, 64 stays 64 and 65 becomes 96.
constexpr size_t RoundUp32(size_t n) noexcept {
  return (n + 31) & ~static_cast<size_t>(31);
}

// A count of npos means that the text is zero-terminated; any other count is taken as given, zero
// bytes included.
size_t TextLength(const char* text, size_t count) noexcept {
  return count == Utf8String::npos ? std::strlen(text) : count;
}

}  // namespace

// ---- construction ----------------------------------------------------------------------------

Utf8String::Utf8String() noexcept
    : m_data(m_inline),
      m_capacity(INLINE_CAPACITY),
      m_length(1),
      m_charCount(0),
      m_charCountValid(true),
      m_inline{} {}

Utf8String::Utf8String(const Utf8String& other) : Utf8String() {
  // The block is sized by the other text's length, not by its capacity, so a short text held in a
  // large block is copied inline.
  GrowTo(other.m_length);
  std::memcpy(m_data, other.m_data, other.m_length);
  m_length = other.m_length;
  m_charCount = other.m_charCount;
  m_charCountValid = other.m_charCountValid;
}

Utf8String::Utf8String(Utf8String&& other) noexcept : Utf8String() {
  TakeFrom(other);
}

Utf8String::Utf8String(const char* text) : Utf8String() {
  AssignText(text);
}

Utf8String::Utf8String(const char* bytes, size_t count) : Utf8String() {
  AssignBytes(bytes, TextLength(bytes, count));
}

Utf8String::Utf8String(char byte) : Utf8String() {
  PushBack(byte);
}

Utf8String::Utf8String(const char16_t* utf16) : Utf8String() {
  AssignWide(utf16);
}

Utf8String::Utf8String(const std::u16string& utf16) : Utf8String() {
  AssignWideString(utf16);
}

Utf8String::Utf8String(const char32_t* utf32) : Utf8String() {
  AssignUtf32(utf32);
}

Utf8String::Utf8String(const std::u32string& utf32) : Utf8String() {
  AssignUtf32String(utf32);
}

Utf8String::~Utf8String() = default;

Utf8String Utf8String::ConstructCopy(const Utf8String& other) {
  return Utf8String(other);
}

Utf8String Utf8String::ConstructFromText(const char* bytes, size_t count) {
  return Utf8String(bytes, count);
}

Utf8String Utf8String::ConstructFromChar(char byte) {
  return Utf8String(byte);
}

// The byte count includes the terminator, so a request for 96 leaves room for 95 bytes of text.
Utf8String Utf8String::ConstructWithCapacity(size_t byteCount) {
  Utf8String s;
  s.Reserve(byteCount);
  return s;
}

Utf8String Utf8String::ConstructFromWide(const char16_t* utf16) {
  return Utf8String(utf16);
}

Utf8String Utf8String::ConstructFromWideString(const std::u16string& utf16) {
  return Utf8String(utf16);
}

Utf8String Utf8String::ConstructFromUtf32(const char32_t* utf32) {
  return Utf8String(utf32);
}

Utf8String Utf8String::ConstructFromUtf32String(const std::u32string& utf32) {
  return Utf8String(utf32);
}

Utf8String Utf8String::ConstructFromAnsiString(const std::string& ansi) {
  Utf8String s;
  if (ansi.empty())
    return s;
  std::u16string wide;
  // When the conversion reports failure, the result is the empty text and the contents of wide are
  // not used.
  if (!platform::AnsiToUtf16(ansi.c_str(), npos, true, wide))
    return s;
  s.AssignWideString(wide);
  return s;
}

Utf8String Utf8String::ConstructFormatted(const char* format, ...) {
  Utf8String s;
  va_list args;
  va_start(args, format);
  s.AssignFormatV(format, args);
  va_end(args);
  return s;
}

Utf8String Utf8String::ConstructFormattedAnsi(const char* format, ...) {
  Utf8String formatted;
  va_list args;
  va_start(args, format);
  formatted.AssignFormatV(format, args);
  va_end(args);
  Utf8String s;
  // The whole formatted result is read as ANSI, including whatever the arguments inserted, and
  // only then converted to UTF-8.
  s.AssignAnsi(formatted.CStr());
  return s;
}

// ---- storage ---------------------------------------------------------------------------------

void Utf8String::GrowTo(size_t bytesNeeded) {
  if (bytesNeeded <= m_capacity)
    return;
  const size_t capacity = RoundUp32(bytesNeeded);
  auto block = std::make_unique_for_overwrite<char[]>(capacity);  // throws before any change
  // The old bytes must be copied before m_heap is replaced, since that assignment frees the block
  // m_data may point into. Only m_length bytes are copied; the rest of the new block is
  // uninitialised.
  std::memcpy(block.get(), m_data, m_length);
  m_heap = std::move(block);
  m_data = m_heap.get();
  m_capacity = capacity;
}

size_t Utf8String::CharCount() const {
  if (!m_charCountValid) {
    size_t count = 0;
    // The walk ends at the first zero byte, so for a text holding "e", a zero and "f" the count is
    // 1 while the byte length is 3.
    for (const char* p = m_data; *p != 0; p += detail::CharBytesAt(p))
      ++count;
    m_charCount = count;
    m_charCountValid = true;
  }
  return m_charCount;
}

size_t Utf8String::SequenceLength(uint8_t leadByte) noexcept {
  return Utf8SequenceLength(leadByte);
}

void Utf8String::Reserve(size_t byteCount) {
  GrowTo(byteCount);
  InvalidateCount();
}

// Sets the stored length after bytes were written directly into the buffer; byteCount includes the
// terminator. Apart from the zero case no terminator is written, so the caller must have put one
// at byteCount - 1. Passing false keeps the cached count, which is right only if the number of
// characters did not change.
void Utf8String::SetByteLength(size_t byteCount, bool invalidateCount) {
  if (byteCount == 0) {  // a text always keeps room for its terminator
    byteCount = 1;
    m_data[0] = 0;
  }
  GrowTo(byteCount);
  m_length = byteCount;
  if (invalidateCount)
    InvalidateCount();
}

// Keeps the current block and its capacity, so refilling the text up to the old size needs no
// allocation.
const char* Utf8String::Clear() noexcept {
  m_length = 1;
  m_data[0] = 0;
  m_charCount = 0;
  m_charCountValid = true;
  return m_data;
}

void Utf8String::Swap(Utf8String& other) noexcept {
  if (this == &other)
    return;
  std::swap(m_heap, other.m_heap);
  // Inline bytes cannot change owner by pointer, so the full buffers are exchanged through a
  // temporary, whichever storage each text uses.
  char inlineBytes[INLINE_CAPACITY];
  std::memcpy(inlineBytes, m_inline, INLINE_CAPACITY);
  std::memcpy(m_inline, other.m_inline, INLINE_CAPACITY);
  std::memcpy(other.m_inline, inlineBytes, INLINE_CAPACITY);
  std::swap(m_capacity, other.m_capacity);
  std::swap(m_length, other.m_length);
  std::swap(m_charCount, other.m_charCount);
  std::swap(m_charCountValid, other.m_charCountValid);
  // m_data must be worked out again rather than swapped: a swapped pointer to an inline buffer
  // would point into the other object.
  m_data = m_heap ? m_heap.get() : m_inline;
  other.m_data = other.m_heap ? other.m_heap.get() : other.m_inline;
}

// ---- assignment ------------------------------------------------------------------------------

Utf8String& Utf8String::operator=(const Utf8String& other) {
  return Assign(other);
}

Utf8String& Utf8String::operator=(Utf8String&& other) noexcept {
  // Without this check a self-move would run through the reset at the end of TakeFrom and lose the
  // text.
  if (this != &other)
    TakeFrom(other);
  return *this;
}

// Replaces this text with the other's and leaves the other empty and usable. Nothing is allocated,
// which lets the move operations be noexcept. The two objects must be different.
void Utf8String::TakeFrom(Utf8String& other) noexcept {
  if (other.m_heap) {
    // Taking over the pointer also frees any block this text owned before.
    m_heap = std::move(other.m_heap);
    m_data = m_heap.get();
    m_capacity = other.m_capacity;
  } else {
    m_heap.reset();
    m_data = m_inline;
    m_capacity = INLINE_CAPACITY;
    // A text without a heap block fits the inline buffer with its terminator, so m_length bytes
    // are enough and stay in range.
    std::memcpy(m_inline, other.m_inline, other.m_length);
  }
  m_length = other.m_length;
  m_charCount = other.m_charCount;
  m_charCountValid = other.m_charCountValid;
  // The source must be pointed back at its own buffer, or it would keep writing into a block that
  // now belongs to this text.
  other.m_data = other.m_inline;
  other.m_capacity = INLINE_CAPACITY;
  other.m_length = 1;
  other.m_inline[0] = '\0';
  other.m_charCount = 0;
  other.m_charCountValid = true;
}

Utf8String& Utf8String::Assign(const Utf8String& other) {
  if (this == &other)
    return *this;
  GrowTo(other.m_length);
  std::memcpy(m_data, other.m_data, other.m_length);
  m_length = other.m_length;
  m_charCount = other.m_charCount;
  // The count and its valid flag travel together, so a count already made for the other text is
  // not made again.
  m_charCountValid = other.m_charCountValid;
  return *this;
}

Utf8String& Utf8String::operator=(const char* text) {
  AssignText(text);
  return *this;
}

const char* Utf8String::AssignText(const char* text) {
  return AssignBytes(text, std::strlen(text));
}

const char* Utf8String::AssignBytes(const char* bytes, size_t count) {
  if (bytes >= m_data && bytes < m_data + m_length) {  // own bytes: copy before growing
    const std::string copy(bytes, count);
    // The copy lies outside this text, so the second call takes the normal path. This also covers
    // overlap: assigning the tail of a text to itself would otherwise be a memcpy between
    // overlapping ranges.
    return AssignBytes(copy.data(), count);
  }
  GrowTo(count + 1);
  // A null pointer with a count of 0 gives the empty text; the check keeps it away from memcpy,
  // which requires valid pointers even for zero bytes.
  if (count != 0)
    std::memcpy(m_data, bytes, count);
  m_data[count] = 0;
  m_length = count + 1;
  InvalidateCount();
  return m_data;
}

Utf8String& Utf8String::operator=(const char16_t* utf16) {
  AssignWide(utf16);
  return *this;
}

const char* Utf8String::AssignWide(const char16_t* utf16) {
  // The first pass only counts, so the text grows once to its final size. Utf16ToUtf8 writes no
  // terminator, so it is added below.
  const size_t n = Utf16ToUtf8(utf16, nullptr);
  GrowTo(n + 1);
  Utf16ToUtf8(utf16, m_data);
  m_data[n] = 0;
  m_length = n + 1;
  InvalidateCount();
  return m_data;
}

const char* Utf8String::AssignWideString(const std::u16string& utf16) {
  // Like the zero-terminated form: a zero unit ends the text.
  return AssignWide(utf16.c_str());
}

Utf8String& Utf8String::AssignUtf32(const char32_t* utf32) {
  const size_t n = Utf32ToUtf8(utf32, nullptr);
  GrowTo(n + 1);
  // Unlike the UTF-16 form, this call writes the terminator itself, into the extra byte reserved
  // above.
  Utf32ToUtf8(utf32, m_data);
  m_length = n + 1;
  InvalidateCount();
  return *this;
}

Utf8String& Utf8String::AssignUtf32String(const std::u32string& utf32) {
  // Up to the first zero code point, like the zero-terminated form.
  return AssignUtf32(utf32.c_str());
}

Utf8String& Utf8String::AssignAnsi(const char* ansi) {
  std::u16string wide;
  platform::AnsiToUtf16(ansi, npos, false, wide);
  AssignWideString(wide);
  return *this;
}

Utf8String& Utf8String::AssignFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  AssignFormatV(format, args);
  va_end(args);
  return *this;
}

Utf8String& Utf8String::AssignFormatV(const char* format, va_list args) {
  // Formatted into a separate buffer first: the arguments may point into this text.
  va_list sizing;
  // Formatting uses up a va_list, so the measuring pass runs on a copy and args stays fresh for
  // the real one.
  va_copy(sizing, args);
  const int needed = std::vsnprintf(nullptr, 0, format, sizing);
  va_end(sizing);
  if (needed < 0) {  // a format the C library rejects gives the empty text
    Clear();
    return *this;
  }
  // The measured size leaves out the terminator: "42-x" needs 4, so the buffer has 5 bytes.
  std::vector<char> buffer(static_cast<size_t>(needed) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  // The length is measured again, so a zero byte produced by %c ends the text there.
  AssignBytes(buffer.data(), std::strlen(buffer.data()));
  return *this;
}

Utf8String& Utf8String::AssignRepeated(size_t count, char byte) {
  // Clearing first means that GrowTo carries over just the terminator instead of text that is
  // about to be overwritten. If the allocation throws, the text is left empty.
  Clear();
  GrowTo(count + 1);
  std::memset(m_data, static_cast<unsigned char>(byte), count);
  m_data[count] = 0;
  m_length = count + 1;
  InvalidateCount();
  return *this;
}

// ---- appending -------------------------------------------------------------------------------

Utf8String Utf8String::operator+(const Utf8String& other) const {
  Utf8String result;
  // Both lengths include a terminator and the result needs one: "x" and "y" give 2 + 2 - 1 = 3.
  // The left side is copied without its terminator and the right side with it.
  const size_t length = m_length + other.m_length - 1;
  result.GrowTo(length);
  std::memcpy(result.m_data, m_data, m_length - 1);
  std::memcpy(result.m_data + m_length - 1, other.m_data, other.m_length);
  result.m_length = length;
  result.InvalidateCount();
  return result;
}

Utf8String Utf8String::operator+(const char* text) const {
  Utf8String result(*this);
  result.AppendText(text);
  return result;
}

Utf8String& Utf8String::Append(const Utf8String& other) {
  // Taken before anything changes, because m_length moves under it when a text is appended to
  // itself. For "ab", n is 2 and the stored length goes from 3 to 5.
  const size_t n = other.m_length - 1;
  GrowTo(m_length + n);  // when other is this text, other.m_data follows the new block
  std::memmove(m_data + m_length - 1, other.m_data, n);
  m_length += n;
  // A self-append has overwritten the old terminator, which was also the end of the source, so
  // only n bytes are moved and a new terminator is written.
  m_data[m_length - 1] = 0;
  InvalidateCount();
  return *this;
}

Utf8String& Utf8String::operator+=(const Utf8String& other) {
  return Append(other);
}

Utf8String& Utf8String::AppendText(const char* text) {
  return AppendBytes(text, std::strlen(text));
}

Utf8String& Utf8String::operator+=(const char* text) {
  return AppendText(text);
}

Utf8String& Utf8String::AppendBytes(const char* bytes, size_t count) {
  if (bytes >= m_data && bytes < m_data + m_length) {  // own bytes: the block may move
    const std::string copy(bytes, count);
    return AppendBytes(copy.data(), count);
  }
  GrowTo(m_length + count);
  if (count != 0)
    std::memcpy(m_data + m_length - 1, bytes, count);
  m_length += count;
  m_data[m_length - 1] = 0;
  InvalidateCount();
  return *this;
}

// Returns the new stored length, which includes the terminator. The byte takes the place of the
// old terminator, and a new one follows it.
size_t Utf8String::PushBack(char byte) {
  GrowTo(m_length + 1);
  m_data[m_length - 1] = byte;
  m_data[m_length] = 0;
  ++m_length;
  InvalidateCount();
  return m_length;
}

Utf8String& Utf8String::operator+=(char byte) {
  PushBack(byte);
  return *this;
}

const char* Utf8String::AppendByte(char byte) {
  PushBack(byte);
  return m_data;
}

const char* Utf8String::PushFront(char byte) {
  GrowTo(m_length + 1);
  // Moving m_length bytes shifts the terminator along with the text, so none has to be written.
  // Every call moves the whole text.
  std::memmove(m_data + 1, m_data, m_length);
  m_data[0] = byte;
  ++m_length;
  InvalidateCount();
  return m_data;
}

// Removes one byte, which may leave a multi-byte character cut in half. An empty text returns 0,
// the same as a popped zero byte, so callers that must tell them apart check for emptiness first.
uint8_t Utf8String::PopBack() {
  if (m_length <= 1)
    return 0;
  const auto byte = static_cast<uint8_t>(m_data[m_length - 2]);
  m_data[m_length - 2] = 0;
  --m_length;
  InvalidateCount();
  return byte;
}

uint8_t Utf8String::PopFront() {
  if (m_length <= 1)
    return 0;
  const auto byte = static_cast<uint8_t>(m_data[0]);
  // m_length - 1 bytes cover the rest of the text and its terminator: for "abc" that is "bc" and
  // the zero.
  std::memmove(m_data, m_data + 1, m_length - 1);
  --m_length;
  InvalidateCount();
  return byte;
}

// ---- comparison ------------------------------------------------------------------------------

bool Utf8String::operator==(const Utf8String& other) const noexcept {
  if (m_length != other.m_length)
    return false;
  // Texts that differ usually differ near the end (paths, keys with numbers).
  for (size_t i = m_length - 1; i > 0; --i) {
    if (m_data[i - 1] != other.m_data[i - 1])
      return false;
  }
  return true;
}

bool Utf8String::operator==(const char* text) const noexcept {
  return std::strcmp(m_data, text) == 0;
}

// Orders by signed byte values, so bytes from 0x80 up sort before ASCII: a text starting with C3
// against "a" gives -61 - 97 = -158. The shorter length includes its terminator, so "ab" against
// "abc" compares 0 with 'c' and is less. A zero at the same place in both ends the comparison as
// equal, even where operator== would see a difference further on.
int Utf8String::Compare(const Utf8String& other) const noexcept {
  const size_t n = std::min(m_length, other.m_length);
  for (size_t i = 0; i < n; ++i) {
    const int a = static_cast<signed char>(m_data[i]);
    const int b = static_cast<signed char>(other.m_data[i]);
    if (a != b)
      return a - b;
    if (a == 0)
      return 0;
  }
  return 0;
}

// Uses the same signed order as Compare, ending after n bytes or at a zero that both sides share.
int CompareBytesN(const char* a, const char* b, size_t n) noexcept {
  for (size_t i = 0; i < n; ++i) {
    const int x = static_cast<signed char>(a[i]);
    const int y = static_cast<signed char>(b[i]);
    if (x != y)
      return x - y;
    if (x == 0)
      return 0;
  }
  return 0;
}

// ---- validation ------------------------------------------------------------------------------

bool Utf8String::IsValidUtf8() const noexcept {
  const auto* p = reinterpret_cast<const uint8_t*>(m_data);
  while (*p != 0) {
    const size_t len = Utf8SequenceLength(*p);
    if (len == 0)
      return false;
    for (size_t i = 1; i < len; ++i) {
      if ((p[i] & 0x80) == 0)
        return false;  // a terminator inside a sequence fails too
    }
    p += len;
  }
  return true;
}

bool IsValidTextBytes(const char* bytes, size_t count) noexcept {
  if (bytes == nullptr)
    return false;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes);
  if (count == Utf8String::npos)
    count = std::strlen(bytes);
  // The bounds test is part of the check, so a sequence cut off by the count fails without reading
  // past it.
  auto continuationAt = [&](size_t i) { return i < count && p[i] >= 0x80 && p[i] <= 0xBF; };
  size_t i = 0;
  while (i < count) {
    const uint8_t b = p[i];
    // A zero byte ends the text early, and the bytes after it are not examined.
    if (b == 0)
      return true;
    if (b == 0x02) {
      if (i + 2 >= count || p[i + 1] != 0x2E || p[i + 2] == 0)
        return false;
      // The length byte counts itself, so the end byte lies at i + 2 + l. In 02 2E 03 41 42 03, l
      // is 3, the end byte is at offset 5 and the macro takes l + 3 = 6 bytes.
      const size_t l = p[i + 2];
      if (i + 2 + l >= count)
        return false;  // the end byte must lie within the count too
      for (size_t k = 0; k < l; ++k) {
        if (p[i + 2 + k] == 0)
          return false;
      }
      if (p[i + 2 + l] != 0x03)
        return false;
      i += l + 3;
    } else if (b < 0x80) {
      ++i;
    } else if ((b & 0xE0) == 0xC0) {
      // C0 and C1 could only encode values below 0x80, which belong in a single byte.
      if (b == 0xC0 || b == 0xC1 || !continuationAt(i + 1))
        return false;
      i += 2;
    } else if ((b & 0xF0) == 0xE0) {
      if (!continuationAt(i + 1) || !continuationAt(i + 2))
        return false;
      // E0 followed by less than A0 would be a value below U+0800, which fits in two bytes.
      if (b == 0xE0 && p[i + 1] < 0xA0)
        return false;
      // ED followed by A0 or more would encode a surrogate, U+D800 to U+DFFF.
      if (b == 0xED && p[i + 1] >= 0xA0)
        return false;
      i += 3;
    } else if ((b & 0xF8) == 0xF0) {
      if (!continuationAt(i + 1) || !continuationAt(i + 2) || !continuationAt(i + 3))
        return false;
      // F0 followed by less than 90 stays below U+10000, and F4 followed by 90 or more, like any
      // lead from F5 up, goes beyond U+10FFFF.
      if (b == 0xF0 && p[i + 1] < 0x90)
        return false;
      if (b >= 0xF5 || (b == 0xF4 && p[i + 1] >= 0x90))
        return false;
      i += 4;
    } else {
      return false;
    }
  }
  return true;
}

// ---- conversions out -------------------------------------------------------------------------

std::u16string& Utf8String::ToWideString(std::u16string& out) const {
  out.clear();
  // A character becomes at most two UTF-16 units, so this usually spares the conversion from
  // reallocating as it appends.
  out.reserve(2 * CharCount());
  return Utf8ToWideString(m_data, out);
}

// The returned pointer belongs to out and lasts only until out is changed or destroyed.
const char16_t* Utf8String::ToWideCStr(std::u16string& out) const {
  return ToWideString(out).c_str();
}

std::u32string& Utf8String::ToUtf32String(std::u32string& out) const {
  out.clear();
  out.reserve(2 * CharCount());
  Utf8ToUtf32String(m_data, out);
  return out;
}

const char* Utf8String::ToAnsiCStr(std::string& out) const {
  std::u16string wide;
  // Going through UTF-16 means that well-formed macros disappear from the result and undecodable
  // bytes reach the ANSI conversion as '*'.
  Utf8ToWideString(m_data, wide);
  platform::Utf16ToAnsi(wide, false, out);
  return out.c_str();
}

// GoogleTest finds this function by argument-dependent lookup and uses it to show texts in failure
// messages. It goes by byte length, so zero bytes inside the text appear as \x00, and é appears as
// \xC3\xA9.
void PrintTo(const Utf8String& text, std::ostream* os) {
  *os << '"';
  for (size_t i = 0; i < text.ByteLength(); ++i) {
    const auto b = text.ByteAt(i);
    if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
      *os << static_cast<char>(b);
    } else {
      static const char* digits = "0123456789ABCDEF";
      *os << "\\x" << digits[b >> 4] << digits[b & 15];
    }
  }
  *os << '"';
}

}  // namespace orvyn::foundation
