#pragma once
// The updater's message sheets and the texts of its boxes, title and status rows.

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/errors/error_code_list.h"
#include "sheets/library/sheet_set.h"
#include "sheets/macro/message_argument.h"

namespace orvyn::updater {

// The sheets embedded in the program, in the detected language, with the process's BootMessages
// over them. Unloaded (and BootMessages destroyed) with the object.
class UpdaterSheets {
 public:
  UpdaterSheets() = default;
  ~UpdaterSheets();
  UpdaterSheets(const UpdaterSheets&) = delete;
  UpdaterSheets& operator=(const UpdaterSheets&) = delete;

  // Language 0 Japanese, 1 English, 2 German, 3 French. Always 0.
  int Load(int language);
  void Unload();
  sheets::SheetSet* GetSheetSet() { return m_sheets.get(); }

 private:
  std::unique_ptr<sheets::SheetSet> m_sheets;
};

// The message's text (BootupMessage row) into out, at most bufferChars - 1 units; the count, or
// -1 when there is no such text.
int FormatSheetText(std::u16string& out, size_t bufferChars, int32_t messageId,
                    const sheets::MessageArgumentList* arguments = nullptr);

struct SheetBoxText {
  std::string text;
  std::string caption;
};

// A message box's texts: both rows from the BootupMessage sheet.
SheetBoxText ComposeMessageBox(int32_t textId, int32_t captionId,
                               const sheets::MessageArgumentList* textArguments,
                               const sheets::MessageArgumentList* captionArguments);
// An error box's texts: the error text for the calling thread's codes followed by the given ones
// (each listed in brackets), then a line with the detail when one is given; and the caption row.
SheetBoxText ComposeErrorBox(const foundation::ErrorCodeList& codes, int32_t textId,
                             int32_t captionId, const sheets::MessageArgumentList* textArguments,
                             const sheets::MessageArgumentList* captionArguments,
                             const char* detail);

}  // namespace orvyn::updater
