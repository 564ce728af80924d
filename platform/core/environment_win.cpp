#include <cstdlib>

#include "platform/core/environment.h"
#include "platform/core/utf16_win.h"
#include "platform/core/wide_text.h"

namespace orvyn::platform {

// Through the runtime's wide copy of the environment, which its setters keep in step with the
// process's own.
std::optional<std::string> GetEnvironmentValue(const char* name) {
  const wchar_t* value = _wgetenv(AsWide(Utf8ToUtf16(name)));
  if (value == nullptr)
    return std::nullopt;
  return Utf16ToUtf8(FromWide(value));
}

// Through the runtime, which keeps its wide copy and the process's own block (what a started
// program inherits) in step.
bool SetEnvironmentValue(const char* name, const std::string& value) {
  return _wputenv_s(AsWide(Utf8ToUtf16(name)), AsWide(Utf8ToUtf16(value))) == 0;
}

}  // namespace orvyn::platform
