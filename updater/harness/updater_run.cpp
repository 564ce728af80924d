/*
 * Builds the folders and environment values of one updater run, encodes its command line, and
 * starts, waits for and ends the process. The sandbox has to exist before the start, because the
 * child takes its environment from this process at that moment. The arguments are stamped with the
 * sandbox's scaled clock, while waits for the child run on real time. An exit code, once
 * collected, is kept in the run object and decides whether later waits and kills still touch the
 * process.
 */
#include "updater/harness/updater_run.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "foundation/args/encoded_arguments.h"
#include "platform/core/time_scale.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "platform/ipc/runtime_directory.h"
#include "platform/mutex/lock_folder.h"
#include "testsupport/utf8_path.h"
#include "updater/harness/process_readings.h"

namespace orvyn::updater::harness {
// The sum is made in signed 64 bits so that a negative offset works, then cut to 32 bits, where it
// wraps like a system tick count. With scale 2, offset -1000 and a plain reading of 5000 ms the
// result is 9000.
uint32_t ScaledProcessClock::TickCount() const {
  const int64_t ms = static_cast<int64_t>(ReadPlainTickMs() * m_scale);
  return static_cast<uint32_t>(ms + m_offsetMs);
}

// The offset does not apply here; it moves the tick count only.
uint64_t ScaledProcessClock::MicrosecondCounter() const {
  return ReadPlainMicroseconds() * m_scale;
}

std::string EncodeUpdaterArguments(const UpdaterKeys& keys, const platform::Clock& clock) {
  foundation::EncodedArguments arguments(clock);
  // The table points into keys and copies no text.
  const std::pair<const char*, const std::string*> entries[] = {
      {"ShowMode", &keys.showMode},         {"NextExe", &keys.nextExe},
      {"CallerWindow", &keys.callerWindow}, {"BootVersion", &keys.bootVersion},
      {"GameVersion", &keys.gameVersion},   {"UserPath", &keys.userPath},
      {"IsSteam", &keys.isSteam},
  };
  // Names in omit are compared by content and win over a filled field; a name that matches no
  // entry changes nothing.
  for (const auto& [key, value] : entries) {
    bool omitted = false;
    for (const std::string& name : keys.omit)
      omitted = omitted || name == key;
    if (!omitted)
      arguments.SetText(key, *value);
  }
  return arguments.Encode();
}

// m_root is computed from m_folder, so m_folder has to stay declared before it.
UpdaterSandbox::UpdaterSandbox(uint32_t timeScale, const std::string& folderName)
    : m_timeScale(timeScale),
      m_clock(timeScale),
      m_folder(folderName),
      m_root(testsupport::GenericUtf8Text(testsupport::Utf8Path(m_folder.Root()))) {
  // This process keeps the scale it started with: its own waits stay real.
  platform::TimeScale();
  // Parents are created too, so "/user/downloads" also yields the user folder.
  for (const char* folder :
       {"/runtime", "/locks", "/config", "/user/downloads", "/install/boot", "/install/game"})
    std::filesystem::create_directories(testsupport::Utf8Path(m_root + folder));
  // Replaces the default permissions, leaving access to the owner alone.
  std::filesystem::permissions(testsupport::Utf8Path(m_root + "/runtime"),
                               std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  const std::pair<const char*, std::string> values[] = {
      {platform::kRuntimeDirectoryVariable, m_root + "/runtime"},
      {platform::LOCK_DIR_VARIABLE, m_root + "/locks"},
      {"XDG_CONFIG_HOME", m_root + "/config"},
      {platform::kTimeScaleVariable, std::to_string(timeScale)},
      {platform::BOX_SCRIPT_VARIABLE, m_root + "/boxes.script"},
      {platform::BOX_LOG_VARIABLE, BoxLogPath()},
  };
  // Each variable stays set for as long as its guard lives in m_environment.
  for (const auto& [name, value] : values)
    m_environment.push_back(std::make_unique<testsupport::ScopedEnv>(name, value));
  // The script starts without answers until ScriptBoxes replaces it.
  WriteFile(m_root + "/boxes.script", "");
}

// The environment is put back before the folder goes, by the members' order.
UpdaterSandbox::~UpdaterSandbox() = default;

// An older copy of that name is overwritten; a failed copy gives an empty path instead of an
// exception.
std::string UpdaterSandbox::PlaceUpdater(const std::string& program, const std::string& name) {
  const std::string path = Downloads() + "/" + name;
  std::error_code error;
  std::filesystem::copy_file(testsupport::Utf8Path(program), testsupport::Utf8Path(path),
                             std::filesystem::copy_options::overwrite_existing, error);
  return error ? std::string() : path;
}

// Replaces the whole script instead of appending: "yes" and "no" become two lines, and earlier
// answers are gone.
void UpdaterSandbox::ScriptBoxes(const std::vector<std::string>& answers) {
  std::string text;
  for (const std::string& answer : answers)
    text += answer + "\n";
  WriteFile(m_root + "/boxes.script", text);
}

std::vector<platform::DialogLogEntry> UpdaterSandbox::ShownBoxes() const {
  return platform::ReadDialogLog(BoxLogPath());
}

std::string UpdaterSandbox::ReadFile(const std::string& path) {
  std::ifstream in(testsupport::Utf8Path(path), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool UpdaterSandbox::WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(testsupport::Utf8Path(path), std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

UpdaterProcess::~UpdaterProcess() {
  Kill();
}

UpdaterProcess UpdaterProcess::Start(const std::string& program,
                                     const std::string& encodedArguments) {
  return StartWithArguments({program, encodedArguments});
}

UpdaterProcess UpdaterProcess::StartWithArguments(const std::vector<std::string>& argv,
                                                  const std::string& workingFolder) {
  UpdaterProcess run;
  platform::ProcessOptions options;
  options.workingFolder = workingFolder;
  run.m_process = platform::StartProcess(argv, options).process;
  return run;
}

// Ownership moves here, so the adopted process is also killed when the returned object goes.
UpdaterProcess UpdaterProcess::Adopt(platform::Process process) {
  UpdaterProcess run;
  run.m_process = std::move(process);
  return run;
}

// The first exit code is stored and returned at once by later calls. A timeout stores nothing, so
// waiting again is possible.
std::optional<int> UpdaterProcess::Wait(uint32_t timeoutMs) {
  if (!m_exitCode && m_process.IsValid()) {
    // Real clock and sleeper keep the timeout unscaled.
    platform::SystemClock realClock;
    platform::SystemSleeper realSleeper;
    m_exitCode = m_process.Wait(timeoutMs, realClock, realSleeper);
    // Its low byte, which is all Linux keeps; Windows gives the whole code.
    if (m_exitCode)
      *m_exitCode &= 0xFF;
  }
  return m_exitCode;
}

// An earlier end returns false without using up the span, and the exit code stays available from
// Wait.
bool UpdaterProcess::StaysRunningFor(uint32_t milliseconds) {
  return !Wait(milliseconds).has_value();
}

uint64_t UpdaterProcess::PeakResidentKiB() const {
  return PeakResidentKiBOf(m_process.Id());
}

void UpdaterProcess::Kill() {
  if (m_process.IsValid() && !m_exitCode) {
    m_process.Kill();
    // Collects the exit code, which turns IsRunning false and makes a second Kill do nothing.
    Wait(5000);
  }
}

}  // namespace orvyn::updater::harness
