#pragma once
// Free functions over the process-wide BootMessages, as the updater calls them. Each gives an
// empty text while no BootMessages exists.
#include <cstdint>

#include "foundation/errors/error_code_list.h"
#include "foundation/text/utf8_string.h"
#include "sheets/macro/message_argument.h"

namespace orvyn::sheets {

foundation::Utf8String GetBootMessageText(int32_t rowId,
                                          const MessageArgumentList* arguments = nullptr);
foundation::Utf8String ComposeBootErrorText(int32_t messageId,
                                            const MessageArgumentList* arguments = nullptr);
// Composes over the thread's codes followed by the list's (BootMessages::ComposeErrorTextFromCodes)
// and empties the list; the thread's own stack is left as it was.
foundation::Utf8String ComposeErrorTextFromList(foundation::ErrorCodeList& list, int32_t messageId,
                                                const MessageArgumentList* arguments = nullptr);

}  // namespace orvyn::sheets
