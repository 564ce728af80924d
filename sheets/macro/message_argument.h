#pragma once
// One placeholder argument of a sheet text, and the ordered list a caller hands to the formatter.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/text/utf8_string.h"

namespace orvyn::sheets {

using foundation::Utf8String;

// An integer (tag 0), a shared text (tag 1) or nothing (tag 255). Copies of a text element share
// one immutable text block; its count is atomic, so a list built on a worker thread may be handed
// to the UI thread.
class MessageArgument {
 public:
  static constexpr uint8_t TAG_INT = 0;
  static constexpr uint8_t TAG_TEXT = 1;
  static constexpr uint8_t TAG_EMPTY = 255;

  MessageArgument() noexcept = default;
  // Copying follows the list's append rule: an integer is copied, a text block is shared, an
  // empty element stays empty.
  MessageArgument(const MessageArgument& source);
  MessageArgument& operator=(const MessageArgument& source);
  ~MessageArgument() = default;

  static MessageArgument FromInt(int32_t value);
  static MessageArgument FromText(const Utf8String& text);

  // Clears this element, then copies the source's integer (tag 0).
  void SetInt(const MessageArgument& source);
  // Stores an integer directly (tag 0).
  void SetInt(int32_t value);
  // Clears this element, then shares the source's text block (tag 1).
  void ShareText(const MessageArgument& source);
  // Clears this element, then holds a new block with a copy of the text (tag 1).
  void SetText(const Utf8String& text);
  void SetText(std::string_view bytes);
  // Releases a text block; the element becomes empty (tag 255).
  void Clear() noexcept;

  uint8_t Tag() const noexcept { return m_tag; }
  bool HasValue() const noexcept { return m_tag != TAG_EMPTY; }
  // The integer of a tag-0 element, else 0.
  int32_t IntValue() const noexcept { return m_tag == TAG_INT ? m_int : 0; }
  // The text of a tag-1 element, else the empty text.
  std::string_view TextView() const noexcept;
  Utf8String Text() const;
  // Number of elements sharing this element's text block (0 without one).
  long TextShareCount() const noexcept { return m_text ? m_text.use_count() : 0; }

 private:
  int32_t m_int = 0;
  std::shared_ptr<const std::string> m_text;
  uint8_t m_tag = TAG_EMPTY;
};

// The ordered arguments of one sheet text; argument 1 is the first element.
class MessageArgumentList {
 public:
  MessageArgumentList() = default;
  MessageArgumentList(const MessageArgumentList&) = default;
  MessageArgumentList& operator=(const MessageArgumentList&) = default;

  // Appends a copy of the element (integers copied, text blocks shared).
  void Append(const MessageArgument& element);
  void AppendInt(int32_t value);
  void AppendText(const Utf8String& text);
  void Clear() noexcept { m_elements.clear(); }

  size_t Size() const noexcept { return m_elements.size(); }
  bool IsEmpty() const noexcept { return m_elements.empty(); }
  // Element at a 0-based position; nullptr outside the list.
  const MessageArgument* At(size_t index) const noexcept;
  // Integer of argument n (1-based); 0 when n is outside the list or the element is not an
  // integer.
  int32_t IntArgument(int64_t n) const noexcept;
  // Text of argument n (1-based); empty when n is outside the list or the element is not a text.
  std::string_view TextArgument(int64_t n) const noexcept;

 private:
  std::deque<MessageArgument> m_elements;
};

}  // namespace orvyn::sheets
