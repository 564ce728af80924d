// What reaches the launcher from outside: the start token and the launch mode from its start, the
// patch URLs of a version check, and any text placed in a page call. Nothing reads out of bounds,
// a token is taken only when it stands for a minute, and an escaped text never ends its literal.
#include <cstddef>
#include <cstdint>
#include <string>

#include "launcher/core/installed_versions.h"
#include "launcher/core/page_text.h"
#include "launcher/startup/launch_arguments.h"
#include "launcher/startup/launch_mode.h"
#include "suite/starttoken/start_token.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  using namespace orvyn;

  const int32_t token = launcher::ParseStartToken(text);
  std::tm now{};
  now.tm_year = 125;
  now.tm_mon = 11;
  now.tm_mday = 31;
  now.tm_hour = 23;
  now.tm_min = 59;
  if (suite::CheckStartToken(token, &now)) {
    const int32_t number = token ^ suite::START_TOKEN_HANDSHAKE;
    if (number % 100 > 59 || number / 100 % 100 > 23)
      __builtin_trap();
  }

  const std::string mode = launcher::FilterLaunchText(text);
  if (mode.size() > launcher::LAUNCH_MODE_CHARS)
    __builtin_trap();
  for (char c : mode) {
    if (c == '"' || c == '\'' || c == '\\' || c == '<' || static_cast<unsigned char>(c) < 0x20)
      __builtin_trap();
  }

  const int32_t expansion = launcher::ExpansionNumberFromPath(text);
  if (expansion < -1 || expansion > 255)
    __builtin_trap();

  std::u16string wide;
  for (size_t i = 0; i + 1 < size; i += 2)
    wide += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  const std::u16string escaped = launcher::ScriptString(launcher::ToPageLineBreaks(wide));
  for (size_t i = 0; i < escaped.size(); ++i) {
    const char16_t unit = escaped[i];
    if (unit == u'\\') {
      ++i;  // the escaped character
      continue;
    }
    if (unit == u'\'' || unit == u'"' || unit == u'\n' || unit == u'\r' || unit == 0x2028 ||
        unit == 0x2029)
      __builtin_trap();
  }
  return 0;
}
