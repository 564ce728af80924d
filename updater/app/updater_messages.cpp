/*
 * Loads the message sheets and turns row ids into the texts of boxes, title and status rows. Load
 * opens the sheets and creates the process-wide BootMessages over their manager; the text
 * functions fetch that object anew on every call and check for null, so they may be called while
 * no sheets are loaded.
 */
#include "updater/app/updater_messages.h"

#include "sheets/messages/boot_messages.h"

namespace orvyn::updater {
namespace {

constexpr const char* SHEET_LIST = "root.exl";

sheets::BootMessages* Messages() {
  return sheets::BootMessages::Get();
}

std::string RowText(int32_t id, const sheets::MessageArgumentList* arguments) {
  sheets::BootMessages* messages = Messages();
  return messages ? messages->GetMessageText(id, arguments).CStr() : std::string();
}

}  // namespace

UpdaterSheets::~UpdaterSheets() {
  Unload();
}

int UpdaterSheets::Load(int language) {
  Unload();
  m_sheets = std::make_unique<sheets::SheetSet>();
  // Sheet languages count from one: 0 to 3 become 1 to 4, and anything else, such as -1, becomes
  // 2, English.
  const int sheetLanguage = language >= 0 && language <= 3 ? language + 1 : 2;
  m_sheets->Open(SHEET_LIST, sheetLanguage);
  sheets::BootMessages::Create(m_sheets->GetManager());
  return 0;
}

void UpdaterSheets::Unload() {
  if (!m_sheets)
    return;
  // BootMessages was created over the sheets' manager, so it has to go before they are unloaded.
  sheets::BootMessages::Destroy();
  m_sheets->UnloadAll();
  m_sheets.reset();
}

int FormatSheetText(std::u16string& out, size_t bufferChars, int32_t messageId,
                    const sheets::MessageArgumentList* arguments) {
  sheets::BootMessages* messages = Messages();
  if (!messages || bufferChars == 0)
    return -1;
  // The text is then cut to leave room for a terminator, and the count returned is the length
  // after the cut.
  out = messages->GetMessageTextW(messageId, arguments);
  if (out.size() >= bufferChars)
    out.resize(bufferChars - 1);
  return static_cast<int>(out.size());
}

SheetBoxText ComposeMessageBox(int32_t textId, int32_t captionId,
                               const sheets::MessageArgumentList* textArguments,
                               const sheets::MessageArgumentList* captionArguments) {
  return {RowText(textId, textArguments), RowText(captionId, captionArguments)};
}

SheetBoxText ComposeErrorBox(const foundation::ErrorCodeList& codes, int32_t textId,
                             int32_t captionId, const sheets::MessageArgumentList* textArguments,
                             const sheets::MessageArgumentList* captionArguments,
                             const char* detail) {
  sheets::BootMessages* messages = Messages();
  std::string text =
      messages ? messages->ComposeErrorTextFromCodes(codes, textId, textArguments).CStr() : "";
  // An empty detail counts as none, so no blank line is added.
  if (detail && *detail)
    text += std::string("\n") + detail;
  return {text, RowText(captionId, captionArguments)};
}

}  // namespace orvyn::updater
