// The system clipboard as CF_UNICODETEXT. The system keeps what was set after the program ends.
#include <windows.h>

#include <cstring>

#include "platform/clipboard/clipboard.h"
#include "platform/core/wide_text.h"

namespace orvyn::platform {
namespace {

// The clipboard, open for this thread while the object lives.
class OpenedClipboard {
 public:
  OpenedClipboard() : m_open(::OpenClipboard(nullptr) != FALSE) {}
  ~OpenedClipboard() {
    if (m_open)
      ::CloseClipboard();
  }
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  bool IsOpen() const { return m_open; }

 private:
  bool m_open;
};

// Locked global memory, unlocked when the object goes.
class LockedMemory {
 public:
  explicit LockedMemory(HGLOBAL memory) : m_memory(memory), m_data(::GlobalLock(memory)) {}
  ~LockedMemory() {
    if (m_data != nullptr)
      ::GlobalUnlock(m_memory);
  }
  LockedMemory(const LockedMemory&) = delete;
  LockedMemory& operator=(const LockedMemory&) = delete;
  void* Data() const { return m_data; }

 private:
  HGLOBAL m_memory;
  void* m_data;
};

}  // namespace

bool SetClipboardText(Utf16View text) {
  // The system takes the memory over once SetClipboardData succeeds; until then it is ours.
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  if (memory == nullptr)
    return false;
  {
    LockedMemory locked(memory);
    if (locked.Data() == nullptr) {
      ::GlobalFree(memory);
      return false;
    }
    std::memcpy(locked.Data(), text.data(), text.size() * sizeof(wchar_t));
    static_cast<wchar_t*>(locked.Data())[text.size()] = L'\0';
  }
  OpenedClipboard clipboard;
  if (!clipboard.IsOpen() || !::EmptyClipboard() ||
      ::SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
    ::GlobalFree(memory);
    return false;
  }
  return true;
}

bool SetClipboardText(std::string_view text) {
  return SetClipboardText(Utf16View(Utf8ToUtf16(text)));
}

std::optional<std::string> GetClipboardText() {
  OpenedClipboard clipboard;
  if (!clipboard.IsOpen())
    return std::nullopt;
  HANDLE memory = ::GetClipboardData(CF_UNICODETEXT);
  if (memory == nullptr)
    return std::nullopt;
  LockedMemory locked(memory);
  if (locked.Data() == nullptr)
    return std::nullopt;
  // The text ends at its terminator, and never past the memory's end.
  const auto* text = static_cast<const char16_t*>(locked.Data());
  const size_t capacity = ::GlobalSize(memory) / sizeof(char16_t);
  size_t length = 0;
  while (length < capacity && text[length] != u'\0')
    ++length;
  return Utf16ToUtf8(Utf16View(text, length));
}

}  // namespace orvyn::platform
