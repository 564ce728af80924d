/*
 * Builds the argument strings for the updater and the launcher and reads the Steam mark from the
 * environment. Both encoders fill an EncodedArguments made with the caller's clock and finish with
 * Encode. The user folder goes through UserPathText in both, so the two programs are given the
 * same spelling of it.
 */
#include "boot/core/boot_start_lines.h"

#include <cstdlib>
#include <cstring>

#include "boot/core/boot_command_line.h"
#include "boot/core/wide_text.h"
#include "foundation/args/encoded_arguments.h"
#include "suite/starttoken/start_token.h"
#include "suite/startup/user_path_argument.h"

namespace orvyn::boot {
namespace {

// The programs read the folder in the ANSI code page. One it cannot spell was refused at the
// start; nothing is passed for it rather than another folder.
std::string UserPathText(const std::u16string& userPath) {
  // Without a spelling the UserPath key is still written, with an empty text.
  return suite::WriteUserPathArgument(userPath).value_or(std::string());
}

}  // namespace

std::string EncodeUpdaterArguments(const UpdaterStartValues& values, const platform::Clock& clock) {
  foundation::EncodedArguments arguments(clock);
  arguments.SetNumber("ShowMode", SHOW_MODE_BOOT);
  arguments.SetText("NextExe", Narrow(values.bootProgramPath));
  arguments.SetNumber("CallerWindow", values.bootWindow);
  arguments.SetText("BootVersion", values.bootVersion);
  arguments.SetText("GameVersion", UNKNOWN_GAME_VERSION);
  arguments.SetText("UserPath", UserPathText(values.userPath));
  arguments.SetNumber("IsSteam", values.isSteam ? 1 : 0);
  return arguments.Encode();
}

std::string EncodeLauncherArguments(const std::tm& localTime, const std::u16string& userPath,
                                    const platform::Clock& clock) {
  foundation::EncodedArguments arguments(clock);
  const int32_t token = suite::MakeStartToken(localTime);
  // The cast keeps a negative token within 32 bits: -1 goes out as 4294967295.
  arguments.SetNumber("ExecuteArg", static_cast<uint32_t>(token));
  arguments.SetText("UserPath", UserPathText(userPath));
  return arguments.Encode();
}

std::vector<std::string> LauncherArgumentVector(const std::u16string& launcherPath,
                                                const std::string& encoded) {
  return {Narrow(launcherPath), encoded};
}

bool IsSteamLaunch() {
  const char* value = std::getenv(STEAM_VARIABLE);
  // An unset variable gives null, which strcmp must not receive. Values such as "01" or "true"
  // count as no.
  return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace orvyn::boot
