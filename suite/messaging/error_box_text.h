#pragma once
// The text of an error box over exactly the box's own codes.
#include <cstdint>

#include "foundation/errors/error_code_list.h"
#include "foundation/text/utf8_string.h"
#include "sheets/macro/message_argument.h"

namespace orvyn::suite {

// The calling (UI) thread's error stack is emptied, holds the box's codes (oldest first) while
// BootMessages composes the text, and is empty again afterwards: a code left over from an earlier
// box or step can never change which text a later box shows. Empty without BootMessages.
foundation::Utf8String ComposeErrorBoxText(const foundation::ErrorCodeList& codes,
                                           int32_t messageId,
                                           const sheets::MessageArgumentList* arguments);

}  // namespace orvyn::suite
