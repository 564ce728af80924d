/*
 * Turns row ids and error codes into finished texts. Every text passes through FormatRow, which
 * fetches the row and expands it with the formatter. The error calls first copy the thread's
 * codes, oldest first, and Compose picks a row by those codes and appends them in brackets.
 * Compose works on the copy, so only ComposeErrorText changes the thread's stack. The manager is
 * held by reference and must outlive the object, so Destroy has to come before the manager goes.
 */
#include "sheets/messages/boot_messages.h"

#include <algorithm>

#include "foundation/errors/error_code_stack.h"
#include "sheets/macro/number_format.h"
#include "sheets/messages/error_message_tables.h"

namespace orvyn::sheets {

using foundation::ErrorCodeList;
using foundation::Utf8String;
namespace ErrorCodeStack = foundation::ErrorCodeStack;

// Completed only here: the constructor must be public for make_unique, but other code cannot make
// the key it asks for.
struct BootMessages::ConstructionKey {};

namespace {

std::unique_ptr<BootMessages>& Instance() {
  static std::unique_ptr<BootMessages> instance;
  return instance;
}

Utf8String PlainNumber(int32_t value) {
  return FormatNumber(value, 10, NUMBER_STYLE_PLAIN, Utf8String());
}

std::u16string Wide(const Utf8String& text) {
  std::u16string wide;
  text.ToWideString(wide);
  return wide;
}

}  // namespace

bool BootMessages::Create(SheetManager& manager) {
  // The new object is complete before the assignment deletes the old one; pointers from an earlier
  // Get dangle from then on.
  Instance() = std::make_unique<BootMessages>(ConstructionKey{}, manager);
  return true;
}

bool BootMessages::Destroy() {
  Instance().reset();
  return true;
}

BootMessages* BootMessages::Get() noexcept {
  return Instance().get();
}

BootMessages::BootMessages(const ConstructionKey&, SheetManager& manager)
    : m_formatter(std::make_unique<SheetTextFormatter>(manager)), m_manager(manager) {}

BootMessages::~BootMessages() = default;

void BootMessages::SetLanguage(int languageIndex) {
  const int language =
      languageIndex >= 0 && languageIndex <= 3 ? languageIndex + 1 : kSheetLanguageEnglish;
  m_manager.SetLanguage(language);
  m_manager.Reload(nullptr, false, true);
}

Utf8String BootMessages::FormatRow(const char* sheetName, int32_t rowId,
                                   const MessageArgumentList* arguments) {
  Sheet* sheet = m_manager.GetSheet(sheetName);
  // A negative id has to stop here, since the cast below would turn -1 into row 4294967295.
  if (sheet == nullptr || rowId < 0)
    return Utf8String();
  SheetRowHandlePtr handle = sheet->GetRow(static_cast<uint32_t>(rowId));
  if (!handle || handle->GetRow() == nullptr || !handle->GetRow()->IsLoaded()) {
    return Utf8String();
  }
  const Utf8String text(handle->GetRow()->GetText(0));
  const MessageArgumentList none;
  Utf8String result;
  // Output from a failed expansion is dropped, so callers see a whole text or an empty one.
  if (m_formatter->FormatText(text, arguments != nullptr ? *arguments : none, result) != 1) {
    return Utf8String();
  }
  return result;
}

Utf8String BootMessages::GetMessageText(int32_t rowId, const MessageArgumentList* arguments) {
  return FormatRow(MESSAGE_SHEET, rowId, arguments);
}

std::u16string BootMessages::GetMessageTextW(int32_t rowId, const MessageArgumentList* arguments) {
  return Wide(GetMessageText(rowId, arguments));
}

Utf8String BootMessages::GetErrorText(int32_t rowId, const MessageArgumentList* arguments) {
  return FormatRow(ERROR_SHEET, rowId, arguments);
}

// Example: the codes 20495, 30413 (oldest first) read backwards match the row for 11044, giving
// that text and "\n[30413][20495]". The codes 500, 20448 match no sequence, but 20448 has a pair,
// so the text is 11050 followed by "\n[500][20448]". Without codes the caller's message comes back
// with no brackets.
Utf8String BootMessages::Compose(ErrorCodeList& codes, int32_t messageId,
                                 const MessageArgumentList* arguments, bool& newestTaken) {
  newestTaken = false;
  if (codes.empty())
    return GetErrorText(messageId, arguments);

  // A 409 or 410 anywhere decides the text before either table is consulted.
  const auto decider = std::find_if(codes.begin(), codes.end(), [](int32_t code) {
    return code == ERROR_CODE_VERSION_MISMATCH || code == ERROR_CODE_BAD_PROGRAM_FILES;
  });
  const ErrorSequenceRow* match = decider == codes.end() ? FindSequenceRow(codes) : nullptr;

  Utf8String text;
  int32_t shown = 0;
  if (match != nullptr) {
    text = GetErrorText(match->messageId, arguments);
    shown = codes.back();
    codes.pop_back();
    newestTaken = true;
  } else {
    if (decider != codes.end()) {
      text = GetErrorText(*decider == ERROR_CODE_VERSION_MISMATCH ? ERROR_ROW_INCONSISTENT_VERSIONS
                                                                  : ERROR_ROW_BAD_PROGRAM_FILES,
                          arguments);
    } else if (const ErrorPairRow* pair = FindPairRow(codes); pair != nullptr) {
      text = GetErrorText(pair->messageId, arguments);
    }
    // Reached when no code has a text, and also when the chosen row is missing, empty or cannot be
    // expanded.
    if (text.IsEmpty())
      text = GetErrorText(messageId, arguments);
    shown = codes.front();
    // The shown code is taken off so that the loop below does not print it twice.
    codes.pop_front();
  }

  text += "\n[";
  text += PlainNumber(shown);
  text += "]";
  for (int32_t code : codes) {
    text += "[";
    text += PlainNumber(code);
    text += "]";
  }
  return text;
}

Utf8String BootMessages::ComposeErrorText(int32_t messageId, const MessageArgumentList* arguments) {
  ErrorCodeList codes;
  ErrorCodeStack::CopyToList(codes);
  bool newestTaken = false;
  Utf8String text = Compose(codes, messageId, arguments, newestTaken);
  // Mirrors on the real stack what Compose did to the copy. A second call then sees one code fewer
  // and may select another text: after 20495, 30413 only 20495 is left, which has none of its own.
  if (newestTaken)
    ErrorCodeStack::Pop();
  return text;
}

std::u16string BootMessages::ComposeErrorTextWide(int32_t messageId,
                                                  const MessageArgumentList* arguments) {
  return Wide(ComposeErrorText(messageId, arguments));
}

Utf8String BootMessages::ComposeErrorTextFromCodes(const ErrorCodeList& list, int32_t messageId,
                                                   const MessageArgumentList* arguments) {
  ErrorCodeList codes;
  ErrorCodeStack::CopyToList(codes);
  codes.insert(codes.end(), list.begin(), list.end());
  // What the thread's stack would hold after pushing the list: its newest codes.
  while (codes.size() > static_cast<size_t>(foundation::MAX_ERROR_CODES))
    codes.pop_front();
  // Required by Compose but not used, as the code was taken off a local copy.
  bool newestTaken = false;
  return Compose(codes, messageId, arguments, newestTaken);
}

std::u16string BootMessages::ComposeErrorTextW(ErrorCodeList list, int32_t messageId,
                                               const MessageArgumentList* arguments) {
  return Wide(ComposeErrorTextFromCodes(list, messageId, arguments));
}

}  // namespace orvyn::sheets
