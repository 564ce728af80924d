/*
 * Turns the encoded command line into the updater's start values and gives the rest of the program
 * access to them. Parsing fills a structure passed in by the caller and reports separately whether
 * the set was complete and whether the caller window is 0. The accessors read the process-wide
 * instance, so they return defaults until that instance has been filled. The game version goes
 * through a lock because it can be replaced later, while the other values are read without one.
 */
#include "updater/core/start_values.h"

#include <cstdlib>

#include "foundation/args/encoded_arguments.h"
#include "suite/startup/next_program_field.h"
#include "suite/startup/user_path_argument.h"

namespace orvyn::updater {
namespace {

// The keys in the order they are read.
constexpr const char* KEY_SHOW_MODE = "ShowMode";
constexpr const char* KEY_NEXT_EXE = "NextExe";
constexpr const char* KEY_CALLER_WINDOW = "CallerWindow";
constexpr const char* KEY_BOOT_VERSION = "BootVersion";
constexpr const char* KEY_GAME_VERSION = "GameVersion";
constexpr const char* KEY_USER_PATH = "UserPath";
constexpr const char* KEY_IS_STEAM = "IsSteam";
// Must equal the number of keys taken in ParseUpdaterArguments, or the result could not be
// reported as complete correctly.
constexpr int KEY_COUNT = 7;

}  // namespace

// "0x100000002" gives 2. A number too long even for 64 bits saturates there and gives 0xFFFFFFFF.
uint32_t ParseArgumentNumber(const std::string& text) {
  // Read at 64 bits and cut, so a longer number keeps its low 32 bits on every system.
  return static_cast<uint32_t>(std::strtoull(text.c_str(), nullptr, 0));
}

std::string TargetFolderOf(const std::string& nextExePath) {
  // The index runs from the last character down to 1, so "/boot.exe" comes back whole, while
  // "/g/boot.exe" gives "/g". An empty path skips the loop.
  for (size_t i = nextExePath.size(); i-- > 1;) {
    if (nextExePath[i] == '/' || nextExePath[i] == '\\')
      return nextExePath.substr(0, i);
  }
  return nextExePath;
}

ArgumentParseResult ParseUpdaterArguments(const std::vector<std::string>& arguments,
                                          UpdaterStartValues& values,
                                          const platform::Clock& clock) {
  foundation::EncodedArguments decoded(clock);
  const bool readable =
      decoded.Decode(foundation::GatherEncodedArguments(arguments)) && decoded.IsFresh();
  // The lambda returns a reference, so the fallback text has to outlive the call.
  static const std::string empty;
  auto value = [&](const char* key) -> const std::string& {
    return readable ? decoded.Get(key) : empty;
  };

  int present = 0;
  bool overlong = false;
  // Counts a key as present only when its text is not empty. A value refused later still counts,
  // which is why overlong is tracked apart from the count.
  auto take = [&](const char* key) -> const std::string* {
    const std::string& text = value(key);
    if (text.empty())
      return nullptr;
    ++present;
    return &text;
  };

  if (const std::string* text = take(KEY_SHOW_MODE))
    values.showMode = ParseArgumentNumber(*text);
  if (const std::string* text = take(KEY_NEXT_EXE)) {
    // A longer path than the field holds is refused rather than cut: a cut path would name
    // another program and another target folder.
    if (!suite::FitsNextProgramField(*text)) {
      overlong = true;
    } else {
      // Path and folder are set together, so a refused path leaves both as they were.
      values.nextExePath = *text;
      values.targetFolder = TargetFolderOf(*text);
    }
  }
  if (const std::string* text = take(KEY_CALLER_WINDOW))
    values.callerWindow = ParseArgumentNumber(*text);
  for (auto [key, field] : {std::pair{KEY_BOOT_VERSION, &values.bootVersion},
                            std::pair{KEY_GAME_VERSION, &values.gameVersion}}) {
    if (const std::string* text = take(key)) {
      if (text->size() >= VERSION_TEXT_FIELD)
        overlong = true;
      else
        *field = *text;
    }
  }
  if (const std::string* text = take(KEY_USER_PATH)) {
    // A folder that does not decode is refused like one too long, never traded for the default
    // folder: the caller works in the folder it named, and the two would part.
    if (std::optional<std::u16string> path = suite::ReadUserPathArgument(*text))
      values.userPath = std::move(*path);
    else
      overlong = true;
  }
  if (const std::string* text = take(KEY_IS_STEAM))
    values.isSteam = ParseArgumentNumber(*text);

  ArgumentParseResult result;
  // Judged on the parsed number: "0" or "0x100000000" counts as a present key yet leaves the
  // window 0, so a result can be complete and still lack the window.
  result.callerWindowMissing = values.callerWindow == 0;
  result.complete = present == KEY_COUNT && !overlong;
  return result;
}

UpdaterStartup& UpdaterStartup::Instance() {
  static UpdaterStartup startup;
  return startup;
}

std::string UpdaterStartup::GetGameVersion() const {
  std::lock_guard<std::mutex> lock(m_gameVersionLock);
  return m_values.gameVersion;
}

bool UpdaterStartup::SetGameVersion(const char* version) {
  if (version == nullptr)
    return false;
  // The text is copied and measured before the lock is taken, so a reader waits only for the
  // assignment.
  const std::string text(version);
  if (text.size() >= VERSION_TEXT_FIELD)
    return false;
  std::lock_guard<std::mutex> lock(m_gameVersionLock);
  m_values.gameVersion = text;
  return true;
}

uint32_t GetShowMode() {
  return UpdaterStartup::Instance().Values().showMode;
}
// The reference points into the process-wide instance, so the path must not be changed once other
// threads read it.
const std::string& GetNextExePath() {
  return UpdaterStartup::Instance().Values().nextExePath;
}
const std::string& GetTargetFolder() {
  return UpdaterStartup::Instance().Values().targetFolder;
}
uint32_t GetCallerWindow() {
  return UpdaterStartup::Instance().Values().callerWindow;
}
const std::string& GetBootVersion() {
  return UpdaterStartup::Instance().Values().bootVersion;
}
std::string GetGameVersion() {
  return UpdaterStartup::Instance().GetGameVersion();
}
bool SetGameVersion(const char* version) {
  return UpdaterStartup::Instance().SetGameVersion(version);
}
const std::u16string& GetUserPath() {
  return UpdaterStartup::Instance().Values().userPath;
}
// Exactly 1 means yes; any other number, such as 2, counts as no.
bool IsSteamLaunch() {
  return UpdaterStartup::Instance().Values().isSteam == 1;
}

}  // namespace orvyn::updater
