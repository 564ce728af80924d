#pragma once
// BootMessages: the player-facing texts of the launcher, the updater and the boot program, from
// the BootupMessage and BootupError sheets of a SheetManager and the calling thread's error codes.
//
// One process-wide object between Create and Destroy, used from the program's UI thread. Texts
// are returned by value, and the sheets are looked up by name on every call, so a result never
// points into a sheet that a reload has freed.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/errors/error_code_list.h"
#include "foundation/text/utf8_string.h"
#include "sheets/library/sheet_manager.h"
#include "sheets/macro/message_argument.h"
#include "sheets/macro/sheet_text_formatter.h"

namespace orvyn::sheets {

class BootMessages {
 public:
  static constexpr const char* MESSAGE_SHEET = "BootupMessage";
  static constexpr const char* ERROR_SHEET = "BootupError";

  // Makes the process-wide object over the manager (replacing one that exists); always true.
  static bool Create(SheetManager& manager);
  // Deletes it; the manager is left alone. Always true.
  static bool Destroy();
  // The object between Create and Destroy, else null.
  static BootMessages* Get() noexcept;

  // Sheet language index + 1 for the indexes 0-3, English for any other; reloads every sheet.
  void SetLanguage(int languageIndex);

  // The formatted column-0 text of a BootupMessage row; empty when there is no such row or the
  // text cannot be expanded.
  foundation::Utf8String GetMessageText(int32_t rowId,
                                        const MessageArgumentList* arguments = nullptr);
  std::u16string GetMessageTextW(int32_t rowId, const MessageArgumentList* arguments = nullptr);
  std::u16string GetMessageTextWide(int32_t rowId, const MessageArgumentList* arguments = nullptr) {
    return GetMessageTextW(rowId, arguments);
  }
  // The same for a BootupError row.
  foundation::Utf8String GetErrorText(int32_t rowId,
                                      const MessageArgumentList* arguments = nullptr);

  // The error text for the calling thread's error codes: the text that a 409 or 410, else the
  // whole sequence of codes (read newest first), else the oldest code with a text of its own
  // selects, else the caller's message; then "\n[shown code]" and "[code]" for each further code.
  // The shown code is the newest after a sequence match, which also removes it from the thread's
  // stack (nothing else changes it), else the oldest.
  foundation::Utf8String ComposeErrorText(int32_t messageId,
                                          const MessageArgumentList* arguments = nullptr);
  std::u16string ComposeErrorTextWide(int32_t messageId,
                                      const MessageArgumentList* arguments = nullptr);
  // Composes over the thread's codes followed by the list's, without touching the thread's
  // stack (so the codes never pile up into a later error box).
  foundation::Utf8String ComposeErrorTextFromCodes(const foundation::ErrorCodeList& list,
                                                   int32_t messageId,
                                                   const MessageArgumentList* arguments = nullptr);
  std::u16string ComposeErrorTextW(foundation::ErrorCodeList list, int32_t messageId,
                                   const MessageArgumentList* arguments = nullptr);

  SheetManager& GetManager() noexcept { return m_manager; }

  struct ConstructionKey;
  BootMessages(const ConstructionKey&, SheetManager& manager);
  ~BootMessages();
  BootMessages(const BootMessages&) = delete;
  BootMessages& operator=(const BootMessages&) = delete;

 private:
  foundation::Utf8String FormatRow(const char* sheetName, int32_t rowId,
                                   const MessageArgumentList* arguments);
  // Composes over codes (oldest first); on a sequence-table match the newest code is taken off
  // codes and newestTaken is set.
  foundation::Utf8String Compose(foundation::ErrorCodeList& codes, int32_t messageId,
                                 const MessageArgumentList* arguments, bool& newestTaken);

  std::unique_ptr<SheetTextFormatter> m_formatter;
  SheetManager& m_manager;
};

}  // namespace orvyn::sheets
