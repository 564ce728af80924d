// The library's twenty exports over its process-wide state: the walk, the installer's
// single-instance mutex and the recorded error live as long as the library is loaded, which is as
// long as the process runs (it is linked never to be unloaded, so the mutexes it made stay).
#include "installsupport/exports/brix_find_file.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "installsupport/boxwindow/message_box_run.h"
#include "installsupport/brixkey/brix_registry.h"
#include "installsupport/exports/debug_box.h"
#include "installsupport/findfile/find_file_walker.h"
#include "installsupport/findfile/folder_entry_count.h"
#include "installsupport/findfile/target_space.h"
#include "installsupport/findfile/wide_path.h"
#include "installsupport/mutexes/installer_mutexes.h"
#include "platform/core/wide_text.h"
#include "platform/core/win32_error.h"
#include "platform/fs/file_system.h"
#include "platform/system/registry.h"

namespace {

namespace is = orvyn::installsupport;
namespace wc = orvyn::installsupport::WinComponent;
using orvyn::suite::SuiteMutexId;
using orvyn::suite::SuiteMutexTable;

// Built on the first call and then shared by the FindFile_ exports that set up, advance or query
// the walk. They take no handle, so a mode, a version or an error set through one call is kept in
// this one object for the next.
is::FindFileWalker& Walker() {
  static is::FindFileWalker walker(orvyn::platform::fs::CurrentFileSystem());
  return walker;
}

// One holder serves both CreateZenithMutex and DeleteZenithMutex, which is how the second finds
// what the first made without the caller passing a handle.
is::NamedMutex& InstallerMutex() {
  static is::NamedMutex holder;
  return holder;
}

// None for a text with an unpaired surrogate: replaced, it would name another key.
std::optional<std::string> NameFromWide(const char16_t* name) {
  // The view measures the text up to its terminator, so name must not be null; both callers test
  // for that first.
  return orvyn::platform::Utf16ToUtf8Exact(std::u16string_view(name));
}

// The array has three slots whatever the box needs: count says how many are in use, and the
// wrappers fill the rest with null. A new wrapper must keep count in step with the slots it fills.
int32_t ShowBox(BrixWindow owner, const char16_t* caption, const char16_t* message,
                const std::array<const char16_t*, 3>& buttons, int32_t count, int32_t defaultIndex,
                int32_t iconKind) {
  return wc::RunMessageBox(owner, caption, message, buttons, count, defaultIndex, iconKind);
}

}  // namespace

extern "C" {

// The boot mutex is tested first, so when both are present the answer is -1 and the game mutex is
// not looked at.
int32_t CheckZenithMutex(void) {
  if (is::IsSuiteMutexPresent(orvyn::suite::SUITE_MUTEX_BOOT_COMMON))
    return -1;
  if (is::IsSuiteMutexPresent(orvyn::suite::SUITE_MUTEX_GAME_COMMON))
    return -2;
  return 0;
}

// A path that cannot be converted yields the positive Win32 code, unlike DeleteBrixRegistry, which
// negates its codes.
int32_t CheckTargetSpace_MB(const char16_t* path, int32_t megabytes) {
  const std::optional<std::string> native = is::NativePathFromWide(path);
  if (!native)
    return orvyn::platform::ERROR_INVALID_NAME;
  return is::CheckTargetSpaceMb(orvyn::platform::fs::CurrentFileSystem(), *native, megabytes);
}

// The result is 0 unconditionally, as in the two exports that follow; of the mutex creators,
// CreateZenithMutex is the one whose result can signal failure.
int32_t CreateInstallerMutex(void) {
  is::CreateSuiteMutex(orvyn::suite::SUITE_MUTEX_INST_COMMON);
  return 0;
}

int32_t CreateInstaller_Inst_Mutex(void) {
  is::CreateSuiteMutex(orvyn::suite::SUITE_MUTEX_INSTALLER_INSTALLING);
  return 0;
}

int32_t CreateInstaller_Uninst_Mutex(void) {
  is::CreateSuiteMutex(orvyn::suite::SUITE_MUTEX_INSTALLER_UNINSTALLING);
  return 0;
}

int32_t CreateZenithMutex(void) {
  return InstallerMutex().CreateUnique(SuiteMutexTable::Name(orvyn::suite::SUITE_MUTEX_INSTALLER))
             ? 0
             : -4;
}

// A null name, a name that does not convert exactly and a key that could not be created all give
// -1, so a caller cannot tell them apart.
int32_t CreateBrixRegistry(const char16_t* name) {
  if (name == nullptr)
    return -1;
  const std::optional<std::string> key = NameFromWide(name);
  if (!key)
    return -1;
  orvyn::platform::Registry registry = orvyn::platform::Registry::Default();
  return is::CreateBrixRegistry(registry, *key);
}

// The result is 1 whether or not CreateZenithMutex was called before.
int32_t DeleteZenithMutex(void) {
  InstallerMutex().ReleaseAndClose();
  return 1;
}

// The codes are negated to stay apart from the ordinary results, 0 for a maker key that stays and
// 1 for one that is gone. A null name gives -87 and an unconvertible one -123.
int32_t DeleteBrixRegistry(const char16_t* name) {
  if (name == nullptr)
    return -orvyn::platform::ERROR_INVALID_PARAMETER;
  const std::optional<std::string> key = NameFromWide(name);
  if (!key)
    return -orvyn::platform::ERROR_INVALID_NAME;
  orvyn::platform::Registry registry = orvyn::platform::Registry::Default();
  return is::DeleteBrixRegistry(registry, *key);
}

// An empty text opens no box, and the result is 0 either way.
int32_t FindFile_Debug(void) {
  std::u16string text = Walker().DebugText();
  if (!text.empty())
    is::ShowDebugBox(text);
  return 0;
}

int32_t FindFile_DoModal_With_1Button(BrixWindow owner, const char16_t* caption,
                                      const char16_t* message, const char16_t* button1,
                                      int32_t defaultIndex, int32_t iconKind) {
  return ShowBox(owner, caption, message, {button1, nullptr, nullptr}, 1, defaultIndex, iconKind);
}

int32_t FindFile_DoModal_With_2Buttons(BrixWindow owner, const char16_t* caption,
                                       const char16_t* message, const char16_t* button1,
                                       const char16_t* button2, int32_t defaultIndex,
                                       int32_t iconKind) {
  return ShowBox(owner, caption, message, {button1, button2, nullptr}, 2, defaultIndex, iconKind);
}

int32_t FindFile_DoModal_With_3Buttons(BrixWindow owner, const char16_t* caption,
                                       const char16_t* message, const char16_t* button1,
                                       const char16_t* button2, const char16_t* button3,
                                       int32_t defaultIndex, int32_t iconKind) {
  return ShowBox(owner, caption, message, {button1, button2, button3}, 3, defaultIndex, iconKind);
}

int32_t FindFile_ForegroundWindow(BrixWindow window) {
  return wc::BringWindowToForeground(window);
}

int32_t FindFile_GetErrorStatus(void) {
  return Walker().ErrorStatus();
}

int32_t FindFile_Init(const char16_t* root) {
  const std::optional<std::string> native = is::NativePathFromWide(root);
  // The refusal goes through the walker instead of being returned directly, because the walker is
  // also what FindFile_GetErrorStatus asks.
  if (!native)
    return Walker().Refuse(orvyn::platform::ERROR_INVALID_NAME);
  return Walker().Init(*native);
}

// The buffer's size is not passed in, so a caller must provide room for OUTPUT_CAPACITY UTF-16
// units, terminator included. The walk advances before the buffer is looked at: with a null out
// the step is still taken and its path is dropped.
int32_t FindFile_Next(char16_t* out) {
  std::u16string path;
  int32_t result = Walker().Next(path);
  if (out != nullptr) {
    // The walk never reports a path that would not fit with its terminator.
    size_t length = std::min(path.size(), is::FindFileWalker::OUTPUT_CAPACITY - 1);
    // The copy adds no terminator, hence the separate write after it. A path left empty copies
    // nothing and puts the terminator at index 0, so the caller does not read the previous path
    // again.
    std::copy_n(path.data(), length, out);
    out[length] = u'\0';
  }
  return result;
}

int32_t FindFile_SetMode(int32_t mode) {
  return Walker().SetMode(mode);
}

int32_t FindFile_SetVersion(int32_t value) {
  return Walker().SetVersion(value);
}

// A path that cannot be converted gives -1, which no real count can equal.
int32_t GetNumberOfFileAndDir(const char16_t* path) {
  const std::optional<std::string> native = is::NativePathFromWide(path);
  if (!native)
    return -1;
  return is::GetNumberOfFileAndDir(orvyn::platform::fs::CurrentFileSystem(), *native);
}

}  // extern "C"
