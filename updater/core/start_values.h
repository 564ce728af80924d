#pragma once
// The updater's start-up values: the seven keys of its encoded command line, read once on the UI
// thread before the window and the task exist, then read by every thread.
//
// The command line is obfuscated, not protected: neither it nor the decoded values are ever logged.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/clock.h"

namespace orvyn::updater {

inline constexpr size_t VERSION_TEXT_FIELD = 64;  // bytes with the terminator

struct UpdaterStartValues {
  uint32_t showMode = 0;
  std::string nextExePath;
  // nextExePath up to its last separator (one in the first place is never cut).
  std::string targetFolder;
  uint32_t callerWindow = 0;  // only the low 32 bits of the key count
  std::string bootVersion;
  std::string gameVersion;
  std::u16string userPath;
  uint32_t isSteam = 0;
};

struct ArgumentParseResult {
  // All seven keys present, none longer than its field, and the user folder readable.
  bool complete = false;
  // The caller window is 0 (absent or given as 0): the updater shows box 11005 and goes on.
  bool callerWindowMissing = false;
};

// Joins every argument after the program name that begins with "//" and is longer than 3
// characters, decodes the text and fills the values. A text that does not decode, or is no longer
// fresh, leaves every key absent.
ArgumentParseResult ParseUpdaterArguments(const std::vector<std::string>& arguments,
                                          UpdaterStartValues& values,
                                          const platform::Clock& clock = platform::CurrentClock());

// A number as strtoul reads it with base 0 (decimal, "0x" hexadecimal, leading-0 octal); text that
// is no number gives 0. Values beyond 32 bits keep their low 32 bits.
uint32_t ParseArgumentNumber(const std::string& text);

// NextExe cut at its last '/' or '\', searching back to the second character.
std::string TargetFolderOf(const std::string& nextExePath);

// The process-wide values. Filled by start-up; the game version can be replaced later from the UI
// thread while the task reads it, so it has its own lock.
class UpdaterStartup {
 public:
  static UpdaterStartup& Instance();

  UpdaterStartValues& Values() { return m_values; }
  std::string GetGameVersion() const;
  // False, keeping the old value, for a null text or one of 64 bytes or more.
  bool SetGameVersion(const char* version);

 private:
  UpdaterStartValues m_values;
  mutable std::mutex m_gameVersionLock;
};

uint32_t GetShowMode();
const std::string& GetNextExePath();
const std::string& GetTargetFolder();
uint32_t GetCallerWindow();
const std::string& GetBootVersion();
std::string GetGameVersion();
bool SetGameVersion(const char* version);
const std::u16string& GetUserPath();
bool IsSteamLaunch();

}  // namespace orvyn::updater
