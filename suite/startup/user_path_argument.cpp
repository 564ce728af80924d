/*
 * Converts the user folder between its argument text and UTF-16, and answers nullopt where the
 * conversion fails. Both readers end in the same length check; the writer tries the path itself
 * and then its short form.
 */
#include "suite/startup/user_path_argument.h"

#include "platform/core/ansi_code_page.h"
#include "platform/core/wide_text.h"
#include "platform/fs/short_path.h"

namespace orvyn::suite {

namespace {

std::optional<std::u16string> InField(std::optional<std::u16string> path) {
  // One unit is kept for the terminator, so 259 units pass and 260 do not.
  if (path && path->size() >= USER_PATH_FIELD)
    return std::nullopt;
  return path;
}

}  // namespace

std::optional<std::u16string> ReadUserPathArgument(const std::string& text) {
  std::u16string path;
  if (!platform::AnsiToUtf16(text.data(), text.size(), true, path))
    return std::nullopt;
  return InField(std::move(path));
}

std::optional<std::u16string> ReadUserPathText(std::string_view utf8) {
  return InField(platform::Utf8ToUtf16Exact(utf8));
}

std::optional<std::string> WriteUserPathArgument(const std::u16string& path) {
  return WriteUserPathArgument(path, platform::fs::ShortPathName);
}

std::optional<std::string> WriteUserPathArgument(const std::u16string& path,
                                                 const ShortPathLookup& shortPath) {
  std::string text;
  if (platform::Utf16ToAnsi(path, true, text))
    return text;
  // The lookup runs only once the path itself has failed to convert, and the short form has to
  // convert in its turn.
  const std::optional<std::u16string> shortForm = shortPath(path);
  if (shortForm && platform::Utf16ToAnsi(*shortForm, true, text))
    return text;
  return std::nullopt;
}

}  // namespace orvyn::suite
