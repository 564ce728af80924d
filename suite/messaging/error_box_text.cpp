/*
 * Composes an error box text by lending the box's codes to the thread's error stack for the length
 * of one call.
 */
#include "suite/messaging/error_box_text.h"

#include "foundation/errors/error_code_stack.h"
#include "sheets/messages/boot_messages.h"

namespace orvyn::suite {

namespace ErrorCodeStack = foundation::ErrorCodeStack;

foundation::Utf8String ComposeErrorBoxText(const foundation::ErrorCodeList& codes,
                                           int32_t messageId,
                                           const sheets::MessageArgumentList* arguments) {
  sheets::BootMessages* messages = sheets::BootMessages::Get();
  // Done before the null check, so the stack ends up empty even when there is no text.
  ErrorCodeStack::Clear();
  if (messages == nullptr)
    return foundation::Utf8String();
  ErrorCodeStack::PushList(codes);
  foundation::Utf8String text = messages->ComposeErrorText(messageId, arguments);
  // Composing takes off one code at most; the others would reach the next box.
  ErrorCodeStack::Clear();
  return text;
}

}  // namespace orvyn::suite
