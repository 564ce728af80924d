/*
 * Owns the message sheets and formats texts from the BootMessages object built over them. Load
 * creates both, and until then, or after Unload, formatting gives empty text. Formatting, language
 * switches and the replacement of the sheets share one process-wide lock.
 */
#include "launcher/core/launcher_sheets.h"

#include "platform/core/dialog_language.h"
#include "sheets/messages/boot_messages.h"

namespace orvyn::launcher {
namespace {

constexpr const char* SHEET_LIST = "root.exl";

// Recursive, so a caller holding LockMessages can still use FormatSheetMessage or
// SetMessageLanguage.
std::recursive_mutex& MessagesMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

}  // namespace

LauncherSheets::~LauncherSheets() {
  Unload();
}

void LauncherSheets::Load(int language) {
  Unload();
  const auto lock = LockMessages();
  m_sheets = std::make_unique<sheets::SheetSet>();
  // Sheet languages are numbered one higher than the index: 0 becomes 1 and 3 becomes 4. An index
  // such as 7 becomes 2, the same as index 1.
  const int sheetLanguage = language >= 0 && language <= 3 ? language + 1 : 2;
  m_sheets->Open(SHEET_LIST, sheetLanguage);
  sheets::BootMessages::Create(m_sheets->GetManager());
  // The boxes' buttons speak the texts' language.
  platform::SetDialogLanguage(platform::DialogLanguageOfIndex(language));
}

void LauncherSheets::Unload() {
  if (!m_sheets)
    return;
  const auto lock = LockMessages();
  // BootMessages goes first because it was created over the manager that the sheet set owns.
  sheets::BootMessages::Destroy();
  m_sheets->UnloadAll();
  m_sheets.reset();
}

std::unique_lock<std::recursive_mutex> LockMessages() {
  return std::unique_lock<std::recursive_mutex>(MessagesMutex());
}

std::u16string FormatSheetMessage(int32_t messageId, const sheets::MessageArgumentList* arguments,
                                  size_t maxChars) {
  const auto lock = LockMessages();
  sheets::BootMessages* messages = sheets::BootMessages::Get();
  // A limit of 0 must leave here, or maxChars - 1 below would wrap around.
  if (messages == nullptr || maxChars == 0)
    return {};
  std::u16string text = messages->GetMessageTextW(messageId, arguments);
  if (text.size() >= maxChars)
    text.resize(maxChars - 1);
  return text;
}

void SetMessageLanguage(int language) {
  const auto lock = LockMessages();
  if (sheets::BootMessages* messages = sheets::BootMessages::Get())
    messages->SetLanguage(language);
  // Set even when no sheets are loaded, so dialog buttons follow the language regardless.
  platform::SetDialogLanguage(platform::DialogLanguageOfIndex(language));
}

}  // namespace orvyn::launcher
