/*
 * Stores message arguments as tagged values and collects them in a list that grows at its end.
 * Copy construction goes through assignment, which picks a setter by the source's tag. The setters
 * secure the new payload, clear the old one and write the tag last, so the tag and the payload
 * agree. Readers check the tag first and fall back to 0 or an empty view instead of failing.
 */
#include "sheets/macro/message_argument.h"

namespace orvyn::sheets {

MessageArgument::MessageArgument(const MessageArgument& source) {
  *this = source;
}

MessageArgument& MessageArgument::operator=(const MessageArgument& source) {
  if (this == &source) {
    return *this;
  }
  if (source.m_tag == TAG_INT) {
    SetInt(source);
  } else if (source.m_tag == TAG_TEXT) {
    ShareText(source);
  } else {
    Clear();
  }
  return *this;
}

MessageArgument MessageArgument::FromInt(int32_t value) {
  MessageArgument element;
  element.SetInt(value);
  return element;
}

MessageArgument MessageArgument::FromText(const Utf8String& text) {
  MessageArgument element;
  element.SetText(text);
  return element;
}

void MessageArgument::SetInt(const MessageArgument& source) {
  // Read before Clear, which would zero the value if the source is this element.
  const int32_t value = source.m_int;
  Clear();
  m_int = value;
  m_tag = TAG_INT;
}

void MessageArgument::SetInt(int32_t value) {
  Clear();
  m_int = value;
  m_tag = TAG_INT;
}

void MessageArgument::ShareText(const MessageArgument& source) {
  // Take the block before clearing: the source may be this element.
  std::shared_ptr<const std::string> block = source.m_text;
  Clear();
  // A source without a block still yields a text element, holding a fresh empty string.
  m_text = block ? std::move(block) : std::make_shared<const std::string>();
  m_tag = TAG_TEXT;
}

void MessageArgument::SetText(const Utf8String& text) {
  SetText(std::string_view(text.CStr(), text.ByteLength()));
}

void MessageArgument::SetText(std::string_view bytes) {
  // The bytes are copied before Clear because they may point into this element's own block, which
  // Clear could free.
  auto block = std::make_shared<const std::string>(bytes);
  Clear();
  m_text = std::move(block);
  m_tag = TAG_TEXT;
}

void MessageArgument::Clear() noexcept {
  if (m_tag == TAG_EMPTY) {
    return;
  }
  m_text.reset();
  m_int = 0;
  m_tag = TAG_EMPTY;
}

// The view borrows from the shared block, so it is valid only while some element still holds that
// block.
std::string_view MessageArgument::TextView() const noexcept {
  if (m_tag != TAG_TEXT || !m_text) {
    return {};
  }
  return *m_text;
}

Utf8String MessageArgument::Text() const {
  const std::string_view view = TextView();
  return view.empty() ? Utf8String() : Utf8String(view.data(), view.size());
}

void MessageArgumentList::Append(const MessageArgument& element) {
  // Growing a deque at its end leaves references to its elements valid, so the source may be an
  // element of this same list.
  m_elements.emplace_back();
  m_elements.back() = element;
}

void MessageArgumentList::AppendInt(int32_t value) {
  m_elements.emplace_back();
  m_elements.back().SetInt(value);
}

void MessageArgumentList::AppendText(const Utf8String& text) {
  m_elements.emplace_back();
  m_elements.back().SetText(text);
}

const MessageArgument* MessageArgumentList::At(size_t index) const noexcept {
  return index < m_elements.size() ? &m_elements[index] : nullptr;
}

int32_t MessageArgumentList::IntArgument(int64_t n) const noexcept {
  // Testing n < 1 first keeps a negative n from turning into a huge unsigned number. In a list of
  // two, n = 2 reads index 1 and n = 3 gives 0.
  if (n < 1 || static_cast<uint64_t>(n) > m_elements.size()) {
    return 0;
  }
  return m_elements[static_cast<size_t>(n - 1)].IntValue();
}

std::string_view MessageArgumentList::TextArgument(int64_t n) const noexcept {
  if (n < 1 || static_cast<uint64_t>(n) > m_elements.size()) {
    return {};
  }
  return m_elements[static_cast<size_t>(n - 1)].TextView();
}

}  // namespace orvyn::sheets
