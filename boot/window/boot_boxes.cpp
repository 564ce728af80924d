/*
 * Formats the text and caption of the boot program's message and error boxes and hands them to one
 * presenter function. Error codes and a detail text gather in a process-wide pending store,
 * guarded by its own mutex, until an error box takes them out and empties the store. A message box
 * neither shows nor clears them. The presenter has to be set before the first box, since without
 * it no box is shown and the answer is 0.
 */
#include "boot/window/boot_boxes.h"

#include <mutex>

#include "boot/window/boot_sheets.h"
#include "foundation/errors/error_code_stack.h"
#include "suite/messaging/error_box_text.h"

namespace orvyn::boot {
namespace {

struct PendingErrors {
  std::mutex lock;
  foundation::ErrorCodeList codes;
  std::string detail;
};

PendingErrors& Pending() {
  static PendingErrors pending;
  return pending;
}

BootBoxPresenter& Presenter() {
  static BootBoxPresenter presenter;
  return presenter;
}

// Leaves room for a terminator: a text of 1024 bytes or more keeps at most 1023. If byte 1023
// continues a character begun at 1022, the cut moves back to 1022 and the whole character goes.
std::string CutToField(std::string text) {
  if (text.size() < PENDING_DETAIL_FIELD)
    return text;
  size_t end = PENDING_DETAIL_FIELD - 1;
  // Never half a UTF-8 sequence.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end;
  text.resize(end);
  return text;
}

int Present(const std::u16string& text, const std::u16string& caption, uint32_t style,
            platform::WindowHandle owner, int32_t textId, int32_t captionId) {
  const BootBoxPresenter& presenter = Presenter();
  return presenter ? presenter(text, caption, style, owner, textId, captionId) : 0;
}

}  // namespace

void SetBootBoxPresenter(BootBoxPresenter presenter) {
  Presenter() = std::move(presenter);
}

void TakeRequestErrorCodes(const foundation::ErrorCodeList& codes) {
  PendingErrors& pending = Pending();
  std::lock_guard guard(pending.lock);
  pending.codes.insert(pending.codes.end(), codes.begin(), codes.end());
}

void SetPendingErrorDetail(const std::string& detail) {
  PendingErrors& pending = Pending();
  std::lock_guard guard(pending.lock);
  pending.detail = CutToField(detail);
}

foundation::ErrorCodeList GetPendingErrorCodes() {
  PendingErrors& pending = Pending();
  std::lock_guard guard(pending.lock);
  return pending.codes;
}

int ShowBootMessageBox(int32_t textId, int32_t captionId,
                       const sheets::MessageArgumentList* textArguments,
                       const sheets::MessageArgumentList* captionArguments,
                       platform::WindowHandle owner, uint32_t style) {
  const std::u16string text = FormatBootMessage(textId, textArguments, BOX_TEXT_FIELD);
  const std::u16string caption = FormatBootMessage(captionId, captionArguments, BOX_CAPTION_FIELD);
  return Present(text, caption, style, owner, textId, captionId);
}

int ShowBootErrorBox(int32_t textId, int32_t captionId,
                     const sheets::MessageArgumentList* textArguments,
                     const sheets::MessageArgumentList* captionArguments,
                     platform::WindowHandle owner, uint32_t style) {
  foundation::ErrorCodeList codes;
  foundation::ErrorCodeStack::CopyToList(codes);
  std::string detail;
  {
    // This block ends before any text is composed or shown, so a box that stays open does not hold
    // the pending lock against other threads.
    PendingErrors& pending = Pending();
    std::lock_guard guard(pending.lock);
    codes.insert(codes.end(), pending.codes.begin(), pending.codes.end());
    detail = pending.detail;
    pending.codes.clear();
    pending.detail.clear();
  }
  std::u16string text;
  {
    // Composing uses the shared message texts, hence the lock; it is released before Present, so
    // the boot thread can go on formatting while the box is open.
    const auto lock = LockBootMessages();
    foundation::Utf8String composed = suite::ComposeErrorBoxText(codes, textId, textArguments);
    if (!detail.empty())
      composed = (std::string(composed.CStr()) + "\n" + detail).c_str();
    composed.ToWideString(text);
  }
  if (text.size() >= BOX_TEXT_FIELD)
    text.resize(BOX_TEXT_FIELD - 1);
  const std::u16string caption = FormatBootMessage(captionId, captionArguments, BOX_CAPTION_FIELD);
  return Present(text, caption, style, owner, textId, captionId);
}

}  // namespace orvyn::boot
