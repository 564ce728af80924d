#include "suite/startup/user_path_argument.h"

#include "platform/core/ansi_code_page.h"

namespace orvyn::suite {

std::optional<std::u16string> ReadUserPathArgument(const std::string& text) {
  std::u16string path;
  platform::AnsiToUtf16(text.data(), text.size(), false, path);
  if (path.size() >= USER_PATH_FIELD)
    return std::nullopt;
  return path;
}

}  // namespace orvyn::suite
