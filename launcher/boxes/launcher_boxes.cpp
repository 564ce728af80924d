/*
 * Builds the text and caption of a launcher box from message sheets and shows it, or hands it to a
 * diversion. Plain messages are formatted straight from their sheet row, while the two error boxes
 * first compose text from the gathered error codes and then append a detail or the updater's text.
 * All three end in one presenting step, and only error boxes may be diverted there.
 */
#include "launcher/boxes/launcher_boxes.h"

#include "foundation/errors/error_code_stack.h"
#include "launcher/core/launcher_sheets.h"
#include "platform/dialogs/message_box.h"
#include "suite/messaging/error_box_text.h"

namespace orvyn::launcher {
namespace {

namespace ecs = foundation::ErrorCodeStack;

std::u16string Utf16(const foundation::Utf8String& text) {
  std::u16string out;
  text.ToWideCStr(out);
  return out;
}

std::u16string Utf16(const std::string& text) {
  return Utf16(foundation::Utf8String(text.c_str()));
}

// Keeps the text below the limit, leaving one place free: with a limit of 8, 7 characters stay and
// 8 become 7. The limit must be at least 1.
void Cut(std::u16string& text, size_t chars) {
  if (text.size() >= chars)
    text.resize(chars - 1);
}

}  // namespace

// Codes on the error stack come before the pending ones. The messages lock is held only until this
// returns, so it is not held while a box is open.
std::u16string LauncherBoxes::ComposeErrorText(int32_t textId,
                                               const sheets::MessageArgumentList* arguments) {
  foundation::ErrorCodeList codes;
  ecs::CopyToList(codes);
  const foundation::ErrorCodeList pending = m_pending.Codes();
  codes.insert(codes.end(), pending.begin(), pending.end());
  const auto lock = LockMessages();
  std::u16string text = Utf16(suite::ComposeErrorBoxText(codes, textId, arguments));
  Cut(text, BOX_TEXT_CHARS);
  return text;
}

int LauncherBoxes::Present(int32_t textId, int32_t captionId, const std::u16string& text,
                           const sheets::MessageArgumentList* captionArguments,
                           platform::WindowHandle owner, uint32_t style, bool divertible) {
  const std::u16string caption = FormatSheetMessage(captionId, captionArguments, BOX_CAPTION_CHARS);
  // A diverted box counts as answered with OK; owner and style then play no part.
  if (divertible && m_diversion != nullptr && m_diversion->DivertErrorBox(text, caption))
    return platform::IDOK;
  return platform::MessageBox(owner, platform::Utf16View(text), platform::Utf16View(caption), style,
                              platform::BoxTextIds{textId, captionId});
}

int LauncherBoxes::ShowSheetMessageBox(int32_t textId, int32_t captionId,
                                       const sheets::MessageArgumentList* textArguments,
                                       const sheets::MessageArgumentList* captionArguments,
                                       platform::WindowHandle owner, uint32_t style) {
  const std::u16string text = FormatSheetMessage(textId, textArguments, BOX_TEXT_CHARS);
  return Present(textId, captionId, text, captionArguments, owner, style, false);
}

int LauncherBoxes::ShowSheetErrorDetailBox(int32_t textId, int32_t captionId,
                                           const sheets::MessageArgumentList* textArguments,
                                           const sheets::MessageArgumentList* captionArguments,
                                           platform::WindowHandle owner, uint32_t style) {
  std::u16string text = ComposeErrorText(textId, textArguments);
  const std::string detail = m_pending.TakeDetail();
  if (!detail.empty()) {
    text += u'\n';
    text += Utf16(detail);
    // The composed text may already fill the limit, so the joined text is cut again; in that case
    // the line break and the detail both drop off.
    Cut(text, BOX_TEXT_CHARS);
  }
  return Present(textId, captionId, text, captionArguments, owner, style, true);
}

int LauncherBoxes::ShowSheetErrorBox(int32_t textId, int32_t captionId,
                                     const sheets::MessageArgumentList* textArguments,
                                     const sheets::MessageArgumentList* captionArguments,
                                     platform::WindowHandle owner, uint32_t style) {
  std::u16string text = ComposeErrorText(textId, textArguments);
  // Unlike the detail box, this adds the line break even when the updater's text is empty.
  text += u'\n';
  text += Utf16(m_pending.UpdaterErrorText());
  Cut(text, BOX_TEXT_CHARS);
  return Present(textId, captionId, text, captionArguments, owner, style, true);
}

}  // namespace orvyn::launcher
