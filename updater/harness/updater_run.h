#pragma once
// Starting the updater as its callers do, for tests and tools that play the launcher or the boot
// program: the seven keys of its encoded command line, a sandbox of folders and environment
// values for one run, and the running process, reaped whatever happens.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/dialogs/dialog_log.h"
#include "platform/process/process.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"

namespace orvyn::updater::harness {

// The updater's keys as the callers pass them. An empty text leaves its key out (the encoder
// stores no empty value); `omit` names further keys to leave out.
struct UpdaterKeys {
  std::string showMode = "2";
  std::string nextExe;
  std::string callerWindow;
  std::string bootVersion = "2019.01.01.0000.0000";
  std::string gameVersion = "2012.01.01.0000.0000";
  std::string userPath;
  std::string isSteam = "0";
  std::vector<std::string> omit;
};

// The clock of a process that runs under ORVYN_TIME_SCALE = scale, read from this process
// whatever its own scale: its tick counts are what the updater compares an argument stamp with.
class ScaledProcessClock final : public platform::Clock {
 public:
  explicit ScaledProcessClock(uint32_t scale, int64_t offsetMs = 0)
      : m_scale(scale), m_offsetMs(offsetMs) {}
  uint32_t TickCount() const override;
  uint64_t MicrosecondCounter() const override;

 private:
  uint32_t m_scale;
  int64_t m_offsetMs;
};

// The encoded argument string, stamped by the clock (the updater's, so it is fresh there).
std::string EncodeUpdaterArguments(const UpdaterKeys& keys, const platform::Clock& clock);

// The folders of one run below a new temporary folder, and the environment values that send
// the updater there: its runtime and lock folders, its configuration store, the time scale and
// the scripted boxes with their log. They are set in this process's environment, which every
// program it starts inherits (and so does this process's own copy-data and mutex use), and
// taken back when the sandbox goes.
class UpdaterSandbox {
 public:
  // folderName: how the folder that holds everything begins (the install and the user folder).
  explicit UpdaterSandbox(uint32_t timeScale = 1, const std::string& folderName = "orvyn-updater");
  ~UpdaterSandbox();
  UpdaterSandbox(const UpdaterSandbox&) = delete;
  UpdaterSandbox& operator=(const UpdaterSandbox&) = delete;

  uint32_t TimeScale() const { return m_timeScale; }
  const ScaledProcessClock& UpdaterClock() const { return m_clock; }
  const std::string& Root() const { return m_root; }
  // <root>/user, its downloads folder, and the install's boot and game folders.
  std::string UserFolder() const { return m_root + "/user"; }
  std::string Downloads() const { return m_root + "/user/downloads"; }
  std::string BootFolder() const { return m_root + "/install/boot"; }
  std::string GameFolder() const { return m_root + "/install/game"; }
  std::string BoxLogPath() const { return m_root + "/boxes.log"; }

  // Copies the program into the downloads folder as the callers place it; its path.
  std::string PlaceUpdater(const std::string& program,
                           const std::string& name = "orvynupdater.exe");
  // The answers of the boxes to come, one per line in the box script's words ("yes", "no", ...).
  void ScriptBoxes(const std::vector<std::string>& answers);
  // The boxes the updater showed so far, in order.
  std::vector<platform::DialogLogEntry> ShownBoxes() const;
  // Whole file, or empty when it cannot be read.
  static std::string ReadFile(const std::string& path);
  static bool WriteFile(const std::string& path, const std::string& bytes);

 private:
  uint32_t m_timeScale;
  ScaledProcessClock m_clock;
  testsupport::TempFolder m_folder;
  std::string m_root;  // the folder's path with forward slashes
  std::vector<std::unique_ptr<testsupport::ScopedEnv>> m_environment;
};

// One run of the updater. Killed and reaped if it still runs when the object goes.
class UpdaterProcess {
 public:
  UpdaterProcess() = default;
  UpdaterProcess(UpdaterProcess&&) = default;
  UpdaterProcess& operator=(UpdaterProcess&&) = default;
  ~UpdaterProcess();

  // Starts the program with the encoded keys as its one argument after the name.
  static UpdaterProcess Start(const std::string& program, const std::string& encodedArguments);
  // From the working folder given, else from this process's.
  static UpdaterProcess StartWithArguments(const std::vector<std::string>& argv,
                                           const std::string& workingFolder = std::string());
  // Takes over a program started otherwise (a shell start, say).
  static UpdaterProcess Adopt(platform::Process process);

  bool IsRunning() const { return m_process.IsValid() && !m_exitCode; }
  platform::ProcessId Id() const { return m_process.Id(); }
  // The exit code's low byte (-1 arrives as 255, on every system) once it has ended within the
  // real time; none meanwhile.
  std::optional<int> Wait(uint32_t timeoutMs);
  // Whether it is still running after the real time.
  bool StaysRunningFor(uint32_t milliseconds);
  // Its peak resident memory so far, in KiB (0 when it cannot be read).
  uint64_t PeakResidentKiB() const;
  void Kill();

 private:
  platform::Process m_process;
  std::optional<int> m_exitCode;
};

}  // namespace orvyn::updater::harness
