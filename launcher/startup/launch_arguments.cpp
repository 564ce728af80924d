/*
 * Turns the command line into a start token and a user folder. The encoded pieces are gathered,
 * decoded and checked for age against the clock before a value is read; failure on the way returns
 * the default result.
 */
#include "launcher/startup/launch_arguments.h"

#include "foundation/args/encoded_arguments.h"
#include "suite/startup/user_path_argument.h"

namespace orvyn::launcher {

int32_t ParseStartToken(const std::string& text) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative)
    i = 1;
  // Covers both an empty text and a lone minus sign.
  if (i >= text.size())
    return 0;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9')
      return 0;
    value = value * 10 + (text[i] - '0');
    // The limit is one above the largest positive value so that "-2147483648" gets through; the
    // same digits without the sign are refused after the loop. Checking at each digit also keeps
    // the 64-bit value from overflowing on long input.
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
  const std::optional<std::u16string> userPath =
      suite::ReadUserPathArgument(arguments.Get("UserPath"));
  // No value means the folder was refused. The path is then empty, as for an absent one, and only
  // the flag tells the two apart.
  result.userPath = userPath.value_or(std::u16string());
  result.userPathRefused = !userPath.has_value();
  return result;
}

}  // namespace orvyn::launcher
