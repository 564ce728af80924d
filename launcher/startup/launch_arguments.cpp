#include "launcher/startup/launch_arguments.h"

#include "foundation/args/encoded_arguments.h"
#include "foundation/text/utf8_string.h"

namespace orvyn::launcher {
namespace {

constexpr size_t USER_PATH_CHARS = 259;

}  // namespace

int32_t ParseStartToken(const std::string& text) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative)
    i = 1;
  if (i >= text.size())
    return 0;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9')
      return 0;
    value = value * 10 + (text[i] - '0');
    if (value > 2147483648LL)
      return 0;
  }
  value = negative ? -value : value;
  if (value > 2147483647LL || value < -2147483648LL)
    return 0;
  return static_cast<int32_t>(value);
}

LauncherArguments DecodeLauncherArguments(const std::vector<std::string>& argv,
                                          const platform::Clock& clock) {
  LauncherArguments result;
  const std::string joined = foundation::GatherEncodedArguments(argv);
  if (joined.empty())
    return result;
  foundation::EncodedArguments arguments(clock);
  if (!arguments.Decode(joined) || !arguments.IsFresh())
    return result;
  result.startToken = ParseStartToken(arguments.Get("ExecuteArg"));
  std::u16string userPath;
  foundation::Utf8String(arguments.Get("UserPath").c_str()).ToWideString(userPath);
  if (userPath.size() <= USER_PATH_CHARS)
    result.userPath = userPath;
  return result;
}

}  // namespace orvyn::launcher
