#pragma once
// What the boot program hands the programs it starts: the updater's seven keys and the launcher's
// start token with the user folder, each as one encoded argument string. Never log or show them.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/core/clock.h"

namespace orvyn::boot {

inline constexpr uint64_t SHOW_MODE_BOOT = 1;
inline constexpr const char* UNKNOWN_GAME_VERSION = "2012.01.01.0000.0000";

struct UpdaterStartValues {
  std::u16string bootProgramPath;
  uint32_t bootWindow = 0;
  std::string bootVersion;
  std::u16string userPath;
  bool isSteam = false;
};

// ShowMode 1, NextExe, CallerWindow, BootVersion, GameVersion, UserPath, IsSteam.
std::string EncodeUpdaterArguments(const UpdaterStartValues& values, const platform::Clock& clock);

// ExecuteArg (the start token of the local time) and UserPath.
std::string EncodeLauncherArguments(const std::tm& localTime, const std::u16string& userPath,
                                    const platform::Clock& clock);

// The launcher's argument vector: its path, then the encoded text. Started from a vector, a path
// holding quotes or backslashes reaches the launcher unchanged.
std::vector<std::string> LauncherArgumentVector(const std::u16string& launcherPath,
                                                const std::string& encoded);

// True when the environment says the player came from Steam ("1" exactly).
bool IsSteamLaunch();

}  // namespace orvyn::boot
