/*
 * Loads and releases the message sheets and hands out formatted texts from them, with one
 * process-wide recursive mutex around the work on the messages object. Load has to come first:
 * without a messages object FormatBootMessage gives an empty text and SetBootMessageLanguage does
 * nothing.
 */
#include "boot/window/boot_sheets.h"

#include "platform/core/dialog_language.h"
#include "sheets/messages/boot_messages.h"

namespace orvyn::boot {
namespace {

constexpr const char* SHEET_LIST = "root.exl";
constexpr int ENGLISH_SHEETS = 2;

// Recursive, so that a thread already holding the lock can still call FormatBootMessage, which
// takes it again.
std::recursive_mutex& MessagesMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

}  // namespace

BootSheets::~BootSheets() {
  Unload();
}

void BootSheets::Load(int language) {
  Unload();
  const auto lock = LockBootMessages();
  m_sheets = std::make_unique<sheets::SheetSet>();
  // The sheets' languages are numbered one higher than the index: 0 opens 1 and 3 opens 4, while
  // -1 or 4 falls back to 2.
  m_sheets->Open(SHEET_LIST, language >= 0 && language <= 3 ? language + 1 : ENGLISH_SHEETS);
  sheets::BootMessages::Create(m_sheets->GetManager());
  // The boxes' buttons speak the texts' language.
  platform::SetDialogLanguage(platform::DialogLanguageOfIndex(language));
}

void BootSheets::Unload() {
  if (!m_sheets)
    return;
  const auto lock = LockBootMessages();
  // The messages object was made over the sheets, so it goes before them.
  sheets::BootMessages::Destroy();
  m_sheets->UnloadAll();
  m_sheets.reset();
}

std::unique_lock<std::recursive_mutex> LockBootMessages() {
  return std::unique_lock<std::recursive_mutex>(MessagesMutex());
}

std::u16string FormatBootMessage(int32_t messageId, const sheets::MessageArgumentList* arguments,
                                 size_t capacity) {
  const auto lock = LockBootMessages();
  sheets::BootMessages* messages = sheets::BootMessages::Get();
  if (messages == nullptr || capacity == 0)
    return {};
  std::u16string text = messages->GetMessageTextW(messageId, arguments);
  if (text.size() >= capacity)
    text.resize(capacity - 1);
  return text;
}

void SetBootMessageLanguage(int language) {
  const auto lock = LockBootMessages();
  if (sheets::BootMessages* messages = sheets::BootMessages::Get())
    messages->SetLanguage(language);
}

}  // namespace orvyn::boot
