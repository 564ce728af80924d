/*
 * Joins the common prefix and each role into a full mutex name at compile time and hands the names
 * out by index, with a range check before the array is touched.
 */
#include "suite/startup/suite_mutex_table.h"

namespace orvyn::suite {
namespace {

#define ORVYN_SUITE_MUTEX(role) "Global\\6AA83AB5-BAC4-4a36-9F66-A309770760CB_orvyn_" role

// The order must be that of SuiteMutexId, whose values are the indexes: SUITE_MUTEX_SETUP = 6
// finds "setup" in the seventh place.
constexpr std::string_view kNames[SuiteMutexTable::COUNT] = {
    ORVYN_SUITE_MUTEX("boot"),
    ORVYN_SUITE_MUTEX("updater_boot"),
    ORVYN_SUITE_MUTEX("updater_game"),
    ORVYN_SUITE_MUTEX("launcher"),
    ORVYN_SUITE_MUTEX("sysinfo"),
    ORVYN_SUITE_MUTEX("installer"),
    ORVYN_SUITE_MUTEX("setup"),
    ORVYN_SUITE_MUTEX("inst_common"),
    ORVYN_SUITE_MUTEX("boot_common"),
    ORVYN_SUITE_MUTEX("game_common"),
    ORVYN_SUITE_MUTEX("installer_installing"),
    ORVYN_SUITE_MUTEX("installer_uninstalling"),
};

#undef ORVYN_SUITE_MUTEX

}  // namespace

std::string_view SuiteMutexTable::Name(int32_t id) noexcept {
  if (id < 0 || id >= COUNT)
    return {};
  // The view covers a string literal, so it stays valid for the whole run.
  return kNames[id];
}

}  // namespace orvyn::suite
