/*
 * Sends a picker request to the presenter in force, or to the screen thread when there is none. A
 * missing result and an empty path both count as cancelled. A path from either route then goes
 * through WithDefaultExtension, so scripted and on-screen choices are completed alike.
 */
#include "platform/dialogs/file_picker.h"

#include <string_view>

#include "platform/dialogs/screen_dialogs.h"

namespace orvyn::platform {

std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
  const std::string_view separators(detail::PATH_SEPARATORS);
  // A path that ends in a separator names a folder and has no file name to extend.
  if (extension.empty() || path.empty() || separators.find(path.back()) != std::string_view::npos)
    return path;
  const size_t slash = path.find_last_of(separators);
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // The search starts at the name, so dots in folder names do not count: "/a.b/report" with "fea"
  // becomes "/a.b/report.fea".
  const size_t dot = path.find('.', nameStart);
  // A name with an extension of its own keeps it; a leading dot names a hidden file, not an
  // extension.
  if (dot != std::string::npos && dot != nameStart && dot + 1 < path.size())
    return path;
  std::string result = path;
  // A final dot is not doubled: "report." becomes "report.fea".
  if (!result.empty() && result.back() == '.')
    result.pop_back();
  return result + "." + extension;
}

std::optional<std::string> ShowFilePicker(const FilePickerRequest& request) {
  std::optional<std::string> chosen;
  if (DialogPresenter* presenter = CurrentDialogPresenter()) {
    chosen = presenter->ShowFilePicker(request);
  } else if (!detail::RunOnScreenThread(
                 [&] { chosen = detail::ShowFilePickerOnScreen(request); })) {
    return std::nullopt;
  }
  if (!chosen || chosen->empty())
    return std::nullopt;
  return WithDefaultExtension(*chosen, request.defaultExtension);
}

}  // namespace orvyn::platform
