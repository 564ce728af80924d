#pragma once
// The suite's named mutexes: every program, the installer and the installer support library
// meet through these names.
#include <cstdint>
#include <string_view>

namespace orvyn::suite {

enum SuiteMutexId : int32_t {
  SUITE_MUTEX_BOOT = 0,
  SUITE_MUTEX_UPDATER_BOOT = 1,
  SUITE_MUTEX_UPDATER_GAME = 2,
  SUITE_MUTEX_LAUNCHER = 3,
  SUITE_MUTEX_SYSINFO = 4,
  SUITE_MUTEX_INSTALLER = 5,
  SUITE_MUTEX_SETUP = 6,
  SUITE_MUTEX_INST_COMMON = 7,
  SUITE_MUTEX_BOOT_COMMON = 8,
  SUITE_MUTEX_GAME_COMMON = 9,
  SUITE_MUTEX_INSTALLER_INSTALLING = 10,
  SUITE_MUTEX_INSTALLER_UNINSTALLING = 11,
};

class SuiteMutexTable {
 public:
  static constexpr int32_t COUNT = 12;
  // Every name starts with this; the configuration tool's own mutex is the prefix + "config_tool".
  static constexpr std::string_view PREFIX = "Global\\6AA83AB5-BAC4-4a36-9F66-A309770760CB_orvyn_";
  static constexpr std::string_view CONFIG_TOOL_MUTEX_NAME =
      "Global\\6AA83AB5-BAC4-4a36-9F66-A309770760CB_orvyn_config_tool";

  // The full name of a mutex of the table; empty for an id outside 0-11.
  static std::string_view Name(int32_t id) noexcept;
};

}  // namespace orvyn::suite
