#pragma once
// The launcher's process-wide values that start-up sets and every other part reads: the install
// and user paths, the configuration objects, the launcher window's handle and the Steam flag. The
// boot configuration is written by the UI thread (page commands) and the worker alike, so its
// values are read and written only through this object's lock.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/config/boot_config.h"
#include "foundation/config/boot_debug_config.h"
#include "foundation/config/dev_config.h"
#include "foundation/config/game_config.h"
#include "platform/ui/messages.h"

namespace orvyn::launcher {

// All with '/' separators, at most 259 characters each.
struct LauncherPaths {
  std::u16string userPath;  // the user folder, without a trailing separator
  std::u16string modulePath;
  std::u16string updaterSourcePath;
  std::u16string gameExecutable;       // <root>/game/orvyn.exe (DirectX 9)
  std::u16string gameDx11Executable;   // <root>/game/orvyn_dx11.exe
  std::u16string trialExecutable;      // <root>/trial/orvyn.exe
  std::u16string trialDx11Executable;  // <root>/trial/orvyn_dx11.exe
  std::u16string bootExecutable;       // <root>/boot/orvynboot64.exe
  std::u16string gameConfigPath;       // <user>/ORVYN.cfg
  std::u16string bootConfigPath;       // <user>/ORVYN_BOOT.cfg
};

class LauncherContext {
 public:
  static LauncherContext& Instance();

  // Defines the keys of the four configurations and gives each a file store.
  LauncherContext();
  LauncherContext(const LauncherContext&) = delete;
  LauncherContext& operator=(const LauncherContext&) = delete;

  LauncherPaths& Paths() { return m_paths; }
  const LauncherPaths& Paths() const { return m_paths; }
  // <root>: the module path without its last two components.
  std::u16string RootFolder() const;
  // The launcher's own folder.
  std::u16string LauncherFolder() const;
  // <root>/game.
  std::u16string GameFolder() const;

  // The DirectX 11 executable when asked for and the Direct3D 11 check passes, else DirectX 9.
  std::u16string SelectGameExecutable(bool wantsDx11) const;
  std::u16string SelectTrialExecutable(bool wantsDx11) const;
  // The check passes and DX11Enabled is 1.
  bool IsDx11Enabled();

  // ---- boot configuration, under the lock ------------------------------------------------
  uint32_t BootValue(foundation::BootConfigKey key);
  // Out of range: the entry's default. Not saved.
  void SetBootValue(foundation::BootConfigKey key, uint32_t value);
  // Saves to the boot configuration path; the save's result.
  foundation::ConfigResult SaveBootConfig();
  foundation::ConfigResult LoadBootConfig();
  // Changes with every change of the boot configuration (and every lend of it to a caller).
  uint64_t BootGeneration() const { return m_bootGeneration.load(); }
  // Switches the message sheets to the configured language.
  void ApplyMessageLanguage();
  // For the rare caller that needs the object itself (hold the lock while using it).
  std::unique_lock<std::recursive_mutex> LockBootConfig();
  foundation::BootConfig& BootConfigLocked() { return m_bootConfig; }
  // Never loaded: every read sees the table's defaults.
  foundation::BootDebugConfig& BootDebugConfig() { return m_bootDebugConfig; }

  // ---- installed versions (the process's VersionFiles) -----------------------------------
  std::string GetBootVersionText() const;
  std::string GetGameVersionText() const;
  // The version file path of the expansion (0: the game itself); false when there is none.
  bool GetInstalledVersionFilePath(int expansion, std::string& out) const;

  // ---- the launcher window ---------------------------------------------------------------
  platform::WindowHandle GetLauncherWindowHandle() const { return m_launcherWindow; }
  void SetLauncherWindowHandle(platform::WindowHandle window) { m_launcherWindow = window; }

  // IS_ORVYN_LAUNCH_FROM_STEAM is exactly "1".
  static bool IsSteam();

  // The launcher's own command line, the program name first.
  void SetCommandLine(std::vector<std::string> arguments) { m_commandLine = std::move(arguments); }
  const std::vector<std::string>& CommandLine() const { return m_commandLine; }

 private:
  LauncherPaths m_paths;
  std::recursive_mutex m_bootLock;
  foundation::BootConfig m_bootConfig;
  std::atomic<uint64_t> m_bootGeneration{0};
  foundation::BootDebugConfig m_bootDebugConfig;
  std::unique_ptr<foundation::GameConfig> m_gameConfig;
  foundation::DevConfig m_devConfig;
  std::atomic<platform::WindowHandle> m_launcherWindow{platform::NULL_WINDOW};
  std::vector<std::string> m_commandLine;
};

}  // namespace orvyn::launcher
