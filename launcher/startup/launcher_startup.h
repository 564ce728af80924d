#pragma once
// The launcher program's start and end around its window's message loop: out of the installer's
// way, the command line, the sheets, the paths and the boot configuration, the start token, the
// single-instance mutex, the launch mode, then the window; afterwards the configuration is saved
// and everything is released. Run gives the process's exit code: 0 after a normal run or while
// the installer runs, -1 after any failed start.
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/core/launcher_context.h"
#include "launcher/core/launcher_sheets.h"
#include "launcher/core/launcher_shell.h"
#include "launcher/core/sheet_boxes.h"
#include "platform/core/clock.h"
#include "suite/starttoken/start_token.h"
#include "suite/startup/mutex_holder.h"

namespace orvyn::launcher {

// What start-up asks of the process and the machine; tests answer in its place.
class StartupEnvironment {
 public:
  virtual ~StartupEnvironment() = default;
  virtual bool IsInstallerRunning() = 0;
  virtual void HoldBootCommonMutex() = 0;
  virtual void StartPatchClient() = 0;  // the client's context and socket layer
  virtual void ShutdownPatchClient() = 0;
  virtual int DetectLanguage() = 0;
  virtual int DetectRegion() = 0;
  virtual std::u16string ModulePath() = 0;
  virtual std::u16string DefaultUserFolder() = 0;
  // The short form of an existing path, where the volume keeps one.
  virtual std::optional<std::u16string> ShortPathName(std::u16string_view path) = 0;
  virtual std::optional<std::tm> LocalTime() = 0;
  virtual std::optional<std::string> LaunchModeVariable() = 0;
  virtual bool AcquireLauncherMutex() = 0;
  virtual void ReleaseLauncherMutex() = 0;
};

class SystemStartupEnvironment final : public StartupEnvironment {
 public:
  bool IsInstallerRunning() override;
  void HoldBootCommonMutex() override;
  void StartPatchClient() override;
  void ShutdownPatchClient() override;
  int DetectLanguage() override;
  int DetectRegion() override;
  std::u16string ModulePath() override;
  std::u16string DefaultUserFolder() override;
  std::optional<std::u16string> ShortPathName(std::u16string_view path) override;
  std::optional<std::tm> LocalTime() override;
  std::optional<std::string> LaunchModeVariable() override;
  bool AcquireLauncherMutex() override;
  void ReleaseLauncherMutex() override;

 private:
  std::unique_ptr<suite::MutexHolder> m_launcherMutex;
};

// The program's string that names its window class and titles its window ("ORVYNLauncher"), and
// the buffer it is read into.
inline constexpr int LAUNCHER_NAME_STRING = 137;
inline constexpr size_t LAUNCHER_NAME_CHARACTERS = 100;

class LauncherStartup {
 public:
  LauncherStartup(LauncherContext& context, LauncherSheets& sheets, LauncherShell& shell,
                  SheetBoxes& boxes, StartupEnvironment& environment,
                  const platform::Clock& clock = platform::CurrentClock());

  int Run(const std::vector<std::string>& argv, int showState);

  // What the last run gave the window (tests).
  const LauncherWindowSettings& WindowSettings() const { return m_settings; }

 private:
  LauncherContext& m_context;
  LauncherSheets& m_sheets;
  LauncherShell& m_shell;
  SheetBoxes& m_boxes;
  StartupEnvironment& m_environment;
  const platform::Clock& m_clock;
  LauncherWindowSettings m_settings;
};

}  // namespace orvyn::launcher
