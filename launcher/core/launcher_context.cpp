/*
 * Holds the launcher's shared state and answers questions derived from it. Folders are worked out
 * from the module path on each call, and the executable choice combines the caller's wish with the
 * Direct3D 11 check. Boot configuration access goes through one recursive lock, with a generation
 * counter that tells readers when to look again. The paths must be filled in before the folder,
 * executable, load and save methods are used.
 */
#include "launcher/core/launcher_context.h"

#include <cstdlib>
#include <cstring>

#include "foundation/config/config_file_store.h"
#include "foundation/system/path_helper.h"
#include "launcher/core/launcher_sheets.h"
#include "launcher/graphics/d3d11_check.h"
#include "patch/client/version_files.h"

namespace orvyn::launcher {

LauncherContext& LauncherContext::Instance() {
  // Built on first use; the language guarantees that threads arriving together get one finished
  // object.
  static LauncherContext context;
  return context;
}

LauncherContext::LauncherContext() : m_gameConfig(std::make_unique<foundation::GameConfig>()) {
  m_bootDebugConfig.DefineKeys();
  m_bootConfig.DefineKeys();
  m_gameConfig->DefineKeys();
  m_devConfig.DefineKeys();
  m_bootDebugConfig.SetStore(std::make_unique<foundation::ConfigFileStore>());
  m_bootConfig.SetStore(std::make_unique<foundation::ConfigFileStore>());
  m_gameConfig->SetStore(std::make_unique<foundation::ConfigFileStore>());
  m_devConfig.SetStore(std::make_unique<foundation::ConfigFileStore>());
}

std::u16string LauncherContext::RootFolder() const {
  // Works on a copy: <root>/boot/x.exe becomes <root>/boot, then <root>. If either step fails the
  // result is empty, not a half-stripped path.
  std::u16string root = m_paths.modulePath;
  if (!foundation::PathHelper::RemoveLastComponent(root) ||
      !foundation::PathHelper::RemoveLastComponent(root)) {
    return {};
  }
  return root;
}

std::u16string LauncherContext::LauncherFolder() const {
  std::u16string folder = m_paths.modulePath;
  if (!foundation::PathHelper::RemoveLastComponent(folder))
    return {};
  return folder;
}

std::u16string LauncherContext::GameFolder() const {
  std::u16string folder = RootFolder();
  // Without the empty check, "game" could be appended to nothing and yield a path unrelated to the
  // install.
  if (folder.empty() || !foundation::PathHelper::Append(folder, u"game"))
    return {};
  return folder;
}

std::u16string LauncherContext::SelectGameExecutable(bool wantsDx11) const {
  // The Direct3D 11 check runs only when DirectX 11 was asked for.
  return wantsDx11 && IsDx11Available() ? m_paths.gameDx11Executable : m_paths.gameExecutable;
}

std::u16string LauncherContext::SelectTrialExecutable(bool wantsDx11) const {
  return wantsDx11 && IsDx11Available() ? m_paths.trialDx11Executable : m_paths.trialExecutable;
}

bool LauncherContext::IsDx11Enabled() {
  return IsDx11Available() && BootValue(foundation::BOOT_KEY_DX11_ENABLED) == 1;
}

uint32_t LauncherContext::BootValue(foundation::BootConfigKey key) {
  // The mutex is recursive, so a thread already holding LockBootConfig can still call this.
  const std::lock_guard<std::recursive_mutex> lock(m_bootLock);
  return m_bootConfig.GetEntry(key).GetUint();
}

void LauncherContext::SetBootValue(foundation::BootConfigKey key, uint32_t value) {
  const std::lock_guard<std::recursive_mutex> lock(m_bootLock);
  m_bootConfig.GetEntry(key).SetUint(value, foundation::RANGE_RESET);
  // Raised even if the stored value ends up the same; a reader may refresh needlessly but does not
  // miss a change.
  ++m_bootGeneration;
}

foundation::ConfigResult LauncherContext::SaveBootConfig() {
  const std::lock_guard<std::recursive_mutex> lock(m_bootLock);
  return m_bootConfig.Save(m_paths.bootConfigPath);
}

foundation::ConfigResult LauncherContext::LoadBootConfig() {
  const std::lock_guard<std::recursive_mutex> lock(m_bootLock);
  const foundation::ConfigResult result = m_bootConfig.Load(m_paths.bootConfigPath);
  // Raised whatever the result, so readers look again after a failed load too.
  ++m_bootGeneration;
  return result;
}

void LauncherContext::ApplyMessageLanguage() {
  // BootValue gives up its own hold on the boot lock before SetMessageLanguage takes the message
  // lock.
  SetMessageLanguage(static_cast<int>(BootValue(foundation::BOOT_KEY_LANGUAGE)));
}

// The returned lock must be kept in a variable, since discarding it unlocks at once. The counter
// rises while the lock is held, so another thread that sees the new number waits in BootValue
// until the borrower has finished.
std::unique_lock<std::recursive_mutex> LauncherContext::LockBootConfig() {
  std::unique_lock<std::recursive_mutex> lock(m_bootLock);
  ++m_bootGeneration;  // the caller may change what it is lent
  return lock;
}

std::string LauncherContext::GetBootVersionText() const {
  return patch::VersionFiles::Instance().GetBootVersion();
}

std::string LauncherContext::GetGameVersionText() const {
  return patch::VersionFiles::Instance().GetGameVersion();
}

bool LauncherContext::GetInstalledVersionFilePath(int expansion, std::string& out) const {
  // Starts zeroed, so if nothing is written the path is empty and the result false. The caller's
  // string is overwritten in that case too.
  char buffer[patch::VersionFiles::PATH_FIELD_SIZE] = {};
  patch::VersionFiles::Instance().GetVersionFilePath(expansion, buffer, sizeof(buffer));
  out = buffer;
  return !out.empty();
}

bool LauncherContext::IsSteam() {
  const char* value = std::getenv("IS_ORVYN_LAUNCH_FROM_STEAM");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace orvyn::launcher
