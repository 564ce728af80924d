#pragma once
// The launcher's boxes with texts from the message sheets, shown on the UI thread. The window side
// implements them over its pending error state; the worker's stop questions and start-up's boxes
// call them. Answers are the box answers (IDOK, IDYES, ...), 0 when no box could be shown.
#include <cstdint>

#include "platform/ui/messages.h"
#include "sheets/macro/message_argument.h"

namespace orvyn::launcher {

class SheetBoxes {
 public:
  virtual ~SheetBoxes() = default;
  // The BootupMessage texts of the two ids.
  virtual int ShowSheetMessageBox(int32_t textId, int32_t captionId,
                                  const sheets::MessageArgumentList* textArguments,
                                  const sheets::MessageArgumentList* captionArguments,
                                  platform::WindowHandle owner, uint32_t style) = 0;
  // The error text composed over the pending and the calling thread's error codes, with the
  // pending detail line; the calling thread's codes are cleared.
  virtual int ShowSheetErrorDetailBox(int32_t textId, int32_t captionId,
                                      const sheets::MessageArgumentList* textArguments,
                                      const sheets::MessageArgumentList* captionArguments,
                                      platform::WindowHandle owner, uint32_t style) = 0;
};

}  // namespace orvyn::launcher
