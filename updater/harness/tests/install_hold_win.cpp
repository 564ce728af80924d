#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>

#include "updater/harness/tests/install_hold.h"
#include "updater/harness/tests/updater_fixture.h"

// Last: the system's headers name macros (WM_CLOSE, ...) that the harness's headers' names are.
#include "platform/core/system_handle_win.h"
#include "platform/core/utf8_wide_win.h"
#include "testsupport/debugged_process_win.h"

namespace orvyn::updater::harness {
namespace {

// A process under a debugger goes on only as its events are taken, one after another; on a loaded
// machine under Wine the install's way to its file then takes far longer than a report would,
// from the attach as from the end of the step that lets the install begin.
constexpr uint32_t kHoldBoundMs = 60000;

// The path as the system settles it: one separator, no "." or "..", no long-path prefix.
std::wstring Settled(std::wstring path) {
  static const std::wstring kLongPrefix = L"\\\\?\\";
  std::replace(path.begin(), path.end(), L'/', L'\\');
  if (path.compare(0, kLongPrefix.size(), kLongPrefix) == 0)
    path.erase(0, kLongPrefix.size());
  const DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  std::wstring full(needed, L'\0');
  const DWORD written =
      needed == 0 ? 0 : ::GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (written == 0 || written >= needed)
    return path;
  full.resize(written);
  while (full.size() > 3 && full.back() == L'\\')
    full.pop_back();
  return full;
}

// Whether the path names a file in the folder (as the system spells folders, in either case)
// whose name holds `name`.
bool NamesAFileIn(const std::wstring& path, const std::wstring& folder, const std::wstring& name) {
  const std::wstring settled = Settled(path);
  const size_t folderEnd = settled.rfind(L'\\');
  return folderEnd != std::wstring::npos &&
         ::CompareStringOrdinal(settled.c_str(), static_cast<int>(folderEnd), folder.c_str(),
                                static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL &&
         settled.find(name, folderEnd + 1) != std::wstring::npos;
}

}  // namespace

// The install opens its files through the system's file-opening call, whose real entry is in
// kernelbase on every system that has it (kernel32's entry leads there); that entry is where the
// thread stands, before the call has done anything, holding none of the locks inside.
bool HoldTheInstallWhile(platform::ProcessId updater, const std::string& folder,
                         const std::string& name, const std::function<void()>& start,
                         const std::function<void()>& step) {
  const std::wstring wideFolder = Settled(platform::WideFromUtf8(folder));
  const std::wstring wideName = platform::WideFromUtf8(name);
  testsupport::DebuggedProcess debugged(static_cast<DWORD>(updater), kHoldBoundMs);
  if (!debugged.Attached() ||
      !debugged.BreakAt({L"kernelbase.dll", L"kernel32.dll"}, "CreateFileW"))
    return false;
  // The start may wait for the updater's answer, which comes only while its events are taken.
  std::atomic<bool> started{false};
  std::thread starting([&] {
    start();
    started.store(true);
  });
  const auto wanted = [&](const std::wstring& path) {
    return NamesAFileIn(path, wideFolder, wideName);
  };
  std::optional<testsupport::HeldThread> held = RunUntilTheCallOnceStarted(
      started, [&] { return debugged.Going(); }, kHoldBoundMs,
      [&](uint32_t boundMs) { return debugged.RunUntilACallWith(wanted, boundMs); });
  if (!held) {
    debugged.RunWhile([&] { starting.join(); });
    return false;
  }
  debugged.RunWhile([&] {
    starting.join();
    step();
  });
  // The debugger stays on through the step: a thread that met the breakpoint just before it came
  // out is answered by it then, where the system would end the process for it. The install goes on
  // without one.
  debugged.Detach();
  held.reset();
  return true;
}

}  // namespace orvyn::updater::harness
