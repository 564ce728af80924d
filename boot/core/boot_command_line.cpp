/*
 * Turns the boot program's arguments into a BootCommandLine and then exports the Steam flag and
 * launch mode to the environment. Parsing first gathers one list of items, plain arguments before
 * the entries decoded from the encoded string, and then walks it once so that a later item
 * overwrites an earlier one. Encoded entries therefore win over plain options wherever they stood
 * on the command line.
 */
#include "boot/core/boot_command_line.h"

#include <cstdlib>
#include <string_view>

#include "foundation/args/encoded_arguments.h"
#include "platform/core/environment.h"
#include "suite/startup/user_path_argument.h"

namespace orvyn::boot {
namespace {

constexpr std::string_view STEAM_OPTION = "-issteam";
constexpr std::string_view MODE_OPTION = "-mode=";
constexpr std::string_view USER_PATH_OPTION = "-userpath=";

bool IsEncodedPart(const std::string& argument) {
  return argument.size() > 3 && argument.compare(0, 2, "//") == 0;
}

bool StartsWith(const std::string& text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// An option of the command line (the program's own text) or of the encoded string, whose writers
// give folders in the ANSI code page.
struct Item {
  std::string text;
  bool inCodePage = false;
};

std::optional<std::u16string> UserPathFrom(const Item& item) {
  const std::string_view text = std::string_view(item.text).substr(USER_PATH_OPTION.size());
  std::optional<std::u16string> path = item.inCodePage
                                           ? suite::ReadUserPathArgument(std::string(text))
                                           : suite::ReadUserPathText(text);
  // Stops at one character, so "/" stays the root while "/home/a//" becomes "/home/a".
  while (path && path->size() > 1 && (path->back() == u'/' || path->back() == u'\\'))
    path->pop_back();
  return path;
}

}  // namespace

BootCommandLine ParseBootCommandLine(const std::vector<std::string>& arguments,
                                     const platform::Clock& clock) {
  BootCommandLine result;
  result.argumentCount = arguments.size();

  std::string encoded;
  std::vector<Item> items;
  for (size_t i = 0; i < arguments.size(); ++i) {
    // Index 0 stays an item even when the program path begins with "//", since the option loop
    // below skips the first item. The encoded parts are joined in the order given and decoded as
    // one string.
    if (i > 0 && IsEncodedPart(arguments[i]))
      encoded += arguments[i];
    else
      items.push_back({arguments[i], false});
  }
  foundation::EncodedArguments decoded(clock);
  // When decoding fails, the encoded parts are dropped and the plain options still count.
  if (!encoded.empty() && decoded.Decode(encoded)) {
    const size_t count = decoded.GetCount();
    for (size_t i = 0; i < count; ++i) {
      std::string key;
      std::string value;
      if (decoded.GetEntry(i, key, value))
        items.push_back({key + "=" + value, true});
    }
  }

  for (size_t i = 1; i < items.size(); ++i) {
    const std::string& item = items[i].text;
    // Tested before the prefix form, so a bare "-issteam" leaves an earlier launch mode alone,
    // while "-issteam2" sets it to "2".
    if (item == STEAM_OPTION) {
      result.steamFlag = "1";
    } else if (StartsWith(item, MODE_OPTION)) {
      result.launchMode = item.substr(MODE_OPTION.size());
    } else if (StartsWith(item, STEAM_OPTION)) {
      result.steamFlag = "1";
      result.launchMode = item.substr(STEAM_OPTION.size());
    } else if (StartsWith(item, USER_PATH_OPTION)) {
      const std::optional<std::u16string> path = UserPathFrom(items[i]);
      result.userPath = path.value_or(std::u16string());
      // Assigned every time, so a readable path clears the refusal of an earlier one.
      result.userPathRefused = !path.has_value();
    }
  }
  return result;
}

void ApplyBootEnvironment(const BootCommandLine& commandLine) {
  // An option that was not given leaves the inherited variable untouched.
  if (commandLine.steamFlag)
    platform::SetEnvironmentValue(STEAM_VARIABLE, *commandLine.steamFlag);
  if (commandLine.launchMode)
    platform::SetEnvironmentValue(LAUNCH_MODE_VARIABLE, *commandLine.launchMode);
}

}  // namespace orvyn::boot
