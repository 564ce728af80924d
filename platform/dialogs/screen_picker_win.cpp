// A picker on screen: the system's open and save dialogs. The system adds the default extension,
// asks before an existing file is replaced and takes only an existing file to open.
#include "platform/dialogs/win32_dialogs_api.h"

#include <algorithm>

#include "platform/core/utf16_win.h"
#include "platform/core/wide_text.h"
#include "platform/dialogs/screen_dialogs.h"
#include "platform/ui/hwnd.h"

namespace orvyn::platform::detail {
namespace {

// The filter as the dialogs take it: description and patterns, each ending in a zero, and one
// more zero at the end.
Utf16String FilterText(const std::vector<FileNameFilter>& filters) {
  Utf16String text;
  for (const FileNameFilter& filter : filters) {
    text += Utf8ToUtf16(filter.description);
    text += u'\0';
    text += Utf8ToUtf16(filter.patterns);
    text += u'\0';
  }
  text += u'\0';
  return text;
}

const wchar_t* WideOrNull(const Utf16String& text) {
  return text.empty() ? nullptr : AsWide(text);
}

}  // namespace

std::optional<std::string> ShowFilePickerOnScreen(const FilePickerRequest& request) {
  const bool save = request.kind == FilePickerKind::Save;
  const Utf16String filter = request.filters.empty() ? Utf16String() : FilterText(request.filters);
  const Utf16String title = Utf8ToUtf16(request.title);
  const Utf16String folder = Utf8ToUtf16(request.initialFolder);
  const Utf16String extension = Utf8ToUtf16(request.defaultExtension);
  // The chosen path comes back in this buffer, which starts with the preset name (cut to fit).
  wchar_t file[MAX_PATH] = {};
  const Utf16String preset = Utf8ToUtf16(request.presetName);
  std::copy_n(AsWide(preset), std::min<size_t>(preset.size(), MAX_PATH - 1), file);

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = request.owner != NULL_WINDOW ? ToNativeWindow(request.owner) : nullptr;
  dialog.lpstrFilter = WideOrNull(filter);
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file;
  dialog.nMaxFile = MAX_PATH;
  dialog.lpstrTitle = WideOrNull(title);
  dialog.lpstrInitialDir = WideOrNull(folder);
  dialog.lpstrDefExt = WideOrNull(extension);
  if (save) {
    dialog.Flags = OFN_NOREADONLYRETURN | (request.confirmOverwrite ? OFN_OVERWRITEPROMPT : 0);
    if (!::GetSaveFileNameW(&dialog))
      return std::nullopt;
  } else {
    dialog.Flags = request.fileMustExist ? OFN_FILEMUSTEXIST : 0;
    if (!::GetOpenFileNameW(&dialog))
      return std::nullopt;
  }
  file[MAX_PATH - 1] = L'\0';
  return Utf16ToUtf8(FromWide(file));
}

}  // namespace orvyn::platform::detail
