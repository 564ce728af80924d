/*
 * Forwards each call to the current BootMessages, looked up anew every time, so that callers need
 * not hold a pointer across Create and Destroy.
 */
#include "sheets/messages/boot_message_functions.h"

#include "sheets/messages/boot_messages.h"

namespace orvyn::sheets {

using foundation::Utf8String;

Utf8String GetBootMessageText(int32_t rowId, const MessageArgumentList* arguments) {
  BootMessages* messages = BootMessages::Get();
  return messages != nullptr ? messages->GetMessageText(rowId, arguments) : Utf8String();
}

Utf8String ComposeBootErrorText(int32_t messageId, const MessageArgumentList* arguments) {
  BootMessages* messages = BootMessages::Get();
  return messages != nullptr ? messages->ComposeErrorText(messageId, arguments) : Utf8String();
}

Utf8String ComposeErrorTextFromList(foundation::ErrorCodeList& list, int32_t messageId,
                                    const MessageArgumentList* arguments) {
  // The swap comes before the null check, so the caller's list ends up empty even when there is no
  // BootMessages to compose a text.
  foundation::ErrorCodeList codes;
  codes.swap(list);
  BootMessages* messages = BootMessages::Get();
  return messages != nullptr ? messages->ComposeErrorTextFromCodes(codes, messageId, arguments)
                             : Utf8String();
}

}  // namespace orvyn::sheets
