#pragma once
// The launcher's boxes with their texts from the message sheets, shown on the UI thread. The two
// error boxes list the pending codes and the showing thread's own (which they clear), and while
// the character-creation client is in front they go to the client instead of the screen.
#include <cstdint>
#include <string>

#include "launcher/boxes/pending_error_state.h"
#include "launcher/core/sheet_boxes.h"

namespace orvyn::launcher {

inline constexpr size_t BOX_TEXT_CHARS = 2048;    // with the terminator
inline constexpr size_t BOX_CAPTION_CHARS = 128;  // with the terminator

// Where an error box goes while the character-creation client is in front.
class ErrorBoxDiversion {
 public:
  virtual ~ErrorBoxDiversion() = default;
  // True when the box went to the client (its answer is then IDOK); false: show it here.
  virtual bool DivertErrorBox(const std::u16string& text, const std::u16string& caption) = 0;
};

class LauncherBoxes final : public SheetBoxes {
 public:
  explicit LauncherBoxes(PendingErrorState& pending = PendingErrorState::Instance())
      : m_pending(pending) {}

  void SetDiversion(ErrorBoxDiversion* diversion) { m_diversion = diversion; }

  int ShowSheetMessageBox(int32_t textId, int32_t captionId,
                          const sheets::MessageArgumentList* textArguments,
                          const sheets::MessageArgumentList* captionArguments,
                          platform::WindowHandle owner, uint32_t style) override;
  // The composed error text, then the pending detail on a line of its own (the detail is used
  // up).
  int ShowSheetErrorDetailBox(int32_t textId, int32_t captionId,
                              const sheets::MessageArgumentList* textArguments,
                              const sheets::MessageArgumentList* captionArguments,
                              platform::WindowHandle owner, uint32_t style) override;
  // The composed error text, then the updater's own error text on a line of its own.
  int ShowSheetErrorBox(int32_t textId, int32_t captionId,
                        const sheets::MessageArgumentList* textArguments,
                        const sheets::MessageArgumentList* captionArguments,
                        platform::WindowHandle owner, uint32_t style);

  // The error text over the calling thread's codes followed by the pending ones; the thread's
  // codes are cleared.
  std::u16string ComposeErrorText(int32_t textId, const sheets::MessageArgumentList* arguments);

 private:
  int Present(int32_t textId, int32_t captionId, const std::u16string& text,
              const sheets::MessageArgumentList* captionArguments, platform::WindowHandle owner,
              uint32_t style, bool divertible);

  PendingErrorState& m_pending;
  ErrorBoxDiversion* m_diversion = nullptr;
};

}  // namespace orvyn::launcher
