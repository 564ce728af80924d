#pragma once
// Utf8String: the suite's text type. UTF-8 bytes plus a terminating zero, a 64-byte inline buffer,
// exact growth to the next multiple of 32 bytes and a cached character count.
//
// Positions are character indexes unless the name says Byte/Bytes; a search that finds nothing
// returns npos (-1), and a start or count of npos means "from/to the end" where documented.
// Ordering compares bytes as signed 8-bit values (bytes 0x80-0xFF sort before ASCII).
//
// A copy owns its own bytes; a move takes the other text's heap block (or copies its inline bytes)
// and leaves it empty, without throwing, so containers of texts move them as they grow. Not
// thread-safe: even reading operations may update the character-count cache.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/core/printf_format.h"

namespace orvyn::foundation {

// One word that keeps its lower-case initial in Utf8String::ToUpperCase's every-word mode.
// A list of them ends with an entry whose length is 0.
struct KeepLowerWord {
  const char* text;
  int32_t length;
};

class Utf8String {
 public:
  static constexpr size_t INLINE_CAPACITY = 64;
  static constexpr size_t npos = static_cast<size_t>(-1);

  // ---- construction ------------------------------------------------------------------------
  Utf8String() noexcept;
  Utf8String(const Utf8String& other);
  Utf8String(Utf8String&& other) noexcept;
  Utf8String(const char* text);                 // zero-terminated UTF-8 (implicit on purpose)
  Utf8String(const char* bytes, size_t count);  // count npos = up to the first zero byte
  explicit Utf8String(char byte);
  explicit Utf8String(const char16_t* utf16);  // zero-terminated UTF-16
  explicit Utf8String(const std::u16string& utf16);
  explicit Utf8String(const char32_t* utf32);  // zero-terminated UTF-32
  explicit Utf8String(const std::u32string& utf32);
  ~Utf8String();

  static Utf8String ConstructCopy(const Utf8String& other);
  static Utf8String ConstructFromText(const char* bytes, size_t count = npos);
  static Utf8String ConstructFromChar(char byte);
  static Utf8String ConstructWithCapacity(size_t byteCount);
  static Utf8String ConstructFromWide(const char16_t* utf16);
  static Utf8String ConstructFromWideString(const std::u16string& utf16);
  static Utf8String ConstructFromUtf32(const char32_t* utf32);
  static Utf8String ConstructFromUtf32String(const std::u32string& utf32);
  // Empty when the string is empty or is not valid in the ANSI code page.
  static Utf8String ConstructFromAnsiString(const std::string& ansi);
  // printf formatting; the result is exactly as long as it needs to be.
  static Utf8String ConstructFormatted(const char* format, ...) ORVYN_PRINTF_FORMAT(1, 2);
  static Utf8String ConstructFormattedAnsi(const char* format, ...) ORVYN_PRINTF_FORMAT(1, 2);

  // ---- assignment --------------------------------------------------------------------------
  Utf8String& operator=(const Utf8String& other);  // also Assign
  Utf8String& operator=(Utf8String&& other) noexcept;
  Utf8String& Assign(const Utf8String& other);
  Utf8String& operator=(const char* text);   // AssignText
  const char* AssignText(const char* text);  // returns the data pointer
  const char* AssignBytes(const char* bytes, size_t count);
  Utf8String& operator=(const char16_t* utf16);  // AssignWide
  const char* AssignWide(const char16_t* utf16);
  const char* AssignWideString(const std::u16string& utf16);
  Utf8String& AssignUtf32(const char32_t* utf32);
  Utf8String& AssignUtf32String(const std::u32string& utf32);
  Utf8String& AssignAnsi(const char* ansi);
  Utf8String& AssignFormat(const char* format, ...) ORVYN_PRINTF_FORMAT(2, 3);
  Utf8String& AssignFormatV(const char* format, va_list args) ORVYN_PRINTF_FORMAT(2, 0);
  Utf8String& AssignRepeated(size_t count, char byte);

  // ---- appending and single bytes ----------------------------------------------------------
  Utf8String operator+(const Utf8String& other) const;
  Utf8String operator+(const char* text) const;
  Utf8String& Append(const Utf8String& other);  // appending a text to itself doubles it
  Utf8String& operator+=(const Utf8String& other);
  Utf8String& AppendText(const char* text);
  Utf8String& operator+=(const char* text);
  Utf8String& AppendBytes(const char* bytes, size_t count);
  size_t PushBack(char byte);  // returns the new length, terminator included
  Utf8String& operator+=(char byte);
  const char* AppendByte(char byte);
  const char* PushFront(char byte);
  uint8_t PopBack();   // the text must not be empty
  uint8_t PopFront();  // the text must not be empty

  // ---- access and storage ------------------------------------------------------------------
  const char* CStr() const noexcept { return m_data; }
  // Writable bytes; for callers of SetByteLength, who write the bytes and the terminator.
  char* Data() noexcept { return m_data; }
  size_t ByteLength() const noexcept { return m_length - 1; }
  size_t CharCount() const;
  size_t ByteCapacity() const noexcept { return m_capacity - 1; }
  bool IsEmpty() const noexcept { return m_length == 1; }
  char& operator[](size_t byteOffset) noexcept { return m_data[byteOffset]; }
  const char& operator[](size_t byteOffset) const noexcept { return m_data[byteOffset]; }
  uint8_t ByteAt(size_t byteOffset) const noexcept {
    return static_cast<uint8_t>(m_data[byteOffset]);
  }
  void Reserve(size_t byteCount);
  // Sets the length (terminator included) without writing a terminator.
  void SetByteLength(size_t byteCountWithTerminator, bool invalidateCount);
  const char* Clear() noexcept;
  void Swap(Utf8String& other) noexcept;

  // ---- comparison (bytes as signed 8-bit values) -------------------------------------------
  bool operator==(const Utf8String& other) const noexcept;
  bool Equals(const Utf8String& other) const noexcept { return *this == other; }
  bool operator!=(const Utf8String& other) const noexcept { return !(*this == other); }
  bool operator==(const char* text) const noexcept;
  bool operator!=(const char* text) const noexcept { return !(*this == text); }
  int Compare(const Utf8String& other) const noexcept;
  bool operator<(const Utf8String& other) const noexcept { return Compare(other) < 0; }
  bool operator<=(const Utf8String& other) const noexcept { return Compare(other) <= 0; }
  bool operator>(const Utf8String& other) const noexcept { return Compare(other) > 0; }
  bool operator>=(const Utf8String& other) const noexcept { return Compare(other) >= 0; }

  // ---- validation --------------------------------------------------------------------------
  // Lenient structural check: lead bytes and the high bit of the bytes that follow them.
  bool IsValidUtf8() const noexcept;

  // ---- conversions out (the caller supplies the container) ---------------------------------
  std::u16string& ToWideString(std::u16string& out) const;
  const char16_t* ToWideCStr(std::u16string& out) const;
  std::u32string& ToUtf32String(std::u32string& out) const;
  const char* ToAnsiCStr(std::string& out) const;

  static size_t SequenceLength(uint8_t leadByte) noexcept;

  // ---- searching ---------------------------------------------------------------------------
  size_t Find(const Utf8String& needle, size_t start = 0) const;
  size_t ReverseFind(const Utf8String& needle, size_t start = npos) const;
  size_t FindByte(char byte) const noexcept;  // a byte offset
  size_t FindEx(const Utf8String& needle, size_t start, bool negate) const;
  size_t ReverseFindEx(const Utf8String& needle, size_t start, bool negate) const;

  // Set searches, first family: an empty set has no members.
  size_t FindFirstOf(const Utf8String& set, size_t start = 0) const;
  size_t FindFirstNotOf(const Utf8String& set, size_t start = 0) const;
  size_t FindLastOf(const Utf8String& set, size_t start = npos) const;
  size_t FindLastNotOf(const Utf8String& set, size_t start = npos) const;
  // Set searches, second family: an empty set makes the Not forms answer at once.
  size_t FindFirstInSet(const Utf8String& set, size_t start = 0) const;
  size_t FindFirstNotInSet(const Utf8String& set, size_t start = 0) const;
  size_t FindLastInSet(const Utf8String& set, size_t start = npos) const;
  size_t FindLastNotInSet(const Utf8String& set, size_t start = npos) const;

  // ---- taking, inserting and replacing -----------------------------------------------------
  Utf8String Substr(size_t start, size_t count = npos) const;
  Utf8String& AssignSubstr(const Utf8String& other, size_t start, size_t count = npos);
  Utf8String SubstrBytes(size_t byteOffset, size_t byteCount = npos) const;
  Utf8String TruncatedToBytes(size_t byteCount) const;
  Utf8String& Erase(size_t start, size_t count = npos);
  Utf8String& Insert(size_t index, const Utf8String& text);
  Utf8String& Replace(size_t start, size_t count, const Utf8String& text);
  Utf8String& ReplaceAll(const Utf8String& pattern, const Utf8String& replacement);
  Utf8String& InsertBytes(size_t byteOffset, const char* bytes, size_t byteCount);
  Utf8String& ReplaceByte(char from, char to);
  Utf8String& Resize(size_t charCount, char fill);
  uint32_t CharAt(size_t index) const;

  int CompareSubstr(size_t start, size_t count, const Utf8String& other) const;
  int CompareRanges(size_t start, size_t count, const Utf8String& other, size_t otherStart,
                    size_t otherCount) const;

  // ---- case, script and width mappings (in place) -----------------------------------------
  Utf8String& ToUpperCase(bool initialsOnly, bool everyWord, bool foldAccents,
                          const KeepLowerWord* keepLower);
  Utf8String& ToLowerCase();
  Utf8String& HiraganaToKatakana();
  Utf8String& FullWidthToHalfWidth();

  // ---- predicates and numbers --------------------------------------------------------------
  bool IsAscii() const noexcept;
  bool HasControlCharacter() const noexcept;
  bool IsNumber(bool endsInDigitsAnswer) const;
  int32_t ToInt(int base) const;

  // ---- folded comparison (see folded_compare.h) --------------------------------------------
  static int CompareFolded(const Utf8String& a, const Utf8String& b, bool fold);
  static int CompareFoldedN(const Utf8String& a, const Utf8String& b, size_t byteCount, bool fold);

 private:
  void GrowTo(size_t bytesNeeded);
  // Takes other's text and leaves other empty on its inline buffer.
  void TakeFrom(Utf8String& other) noexcept;
  void InvalidateCount() noexcept { m_charCountValid = false; }
  size_t ByteOffsetOfChar(size_t index) const noexcept;

  char* m_data;
  size_t m_capacity;
  size_t m_length;
  mutable size_t m_charCount;
  mutable bool m_charCountValid;
  std::unique_ptr<char[]> m_heap;  // null while the inline buffer is in use
  char m_inline[INLINE_CAPACITY];
};

// Prints the text (test frameworks and logs).
void PrintTo(const Utf8String& text, std::ostream* os);

// Compares at most n bytes, stopping after a zero byte both share; signed byte difference or 0.
int CompareBytesN(const char* a, const char* b, size_t n) noexcept;

// Strict UTF-8 check that also admits one-code macro sequences (0x02 0x2E len ... 0x03).
// count npos = up to the first zero byte.
bool IsValidTextBytes(const char* bytes, size_t count) noexcept;

}  // namespace orvyn::foundation
