#pragma once
// The boot program's two boxes, texts from the message sheets, and the error state the window
// thread keeps for them: the codes and detail that the boot thread's requests carry.
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/errors/error_code_list.h"
#include "platform/ui/messages.h"
#include "sheets/macro/message_argument.h"

namespace orvyn::boot {

inline constexpr size_t BOX_TEXT_FIELD = 2048;
inline constexpr size_t BOX_CAPTION_FIELD = 128;
inline constexpr size_t PENDING_DETAIL_FIELD = 1024;  // bytes with the terminator

// Shows a box to the player and answers its result (the platform's boxes, or a script).
using BootBoxPresenter =
    std::function<int(const std::u16string& text, const std::u16string& caption, uint32_t style,
                      platform::WindowHandle owner, int32_t textId, int32_t captionId)>;

void SetBootBoxPresenter(BootBoxPresenter presenter);

// The codes and detail that the next error box lists; one lock guards both.
void TakeRequestErrorCodes(const foundation::ErrorCodeList& codes);
void SetPendingErrorDetail(const std::string& detail);
foundation::ErrorCodeList GetPendingErrorCodes();

int ShowBootMessageBox(int32_t textId, int32_t captionId,
                       const sheets::MessageArgumentList* textArguments,
                       const sheets::MessageArgumentList* captionArguments,
                       platform::WindowHandle owner, uint32_t style);
// Lists the calling thread's codes, then the pending ones, under the text; then the pending detail
// on a line of its own. Afterwards the calling thread's codes and the pending state are empty, so
// a later box never repeats an earlier failure's codes.
int ShowBootErrorBox(int32_t textId, int32_t captionId,
                     const sheets::MessageArgumentList* textArguments,
                     const sheets::MessageArgumentList* captionArguments,
                     platform::WindowHandle owner, uint32_t style);

}  // namespace orvyn::boot
