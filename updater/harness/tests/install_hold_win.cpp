#include <filesystem>
#include <string>

#include "testsupport/wait_until.h"
#include "updater/harness/tests/install_hold.h"
#include "updater/harness/tests/updater_fixture.h"

// Last: the system's headers name macros (WM_CLOSE, ...) that the harness's headers' names are.
#include "platform/core/system_handle_win.h"

#include <tlhelp32.h>

namespace orvyn::updater::harness {
namespace {

// The name the install's worker gives its thread; the updater's other threads go by other names
// or none.
constexpr wchar_t kInstallingThread[] = L"PatchInstaller";

// Thread descriptions came with Windows 10 (1607); where there are none no thread is found.
using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);

std::wstring DescriptionOf(HANDLE thread) {
  static const auto get = reinterpret_cast<GetDescription>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
  PWSTR text = nullptr;
  if (get == nullptr || FAILED(get(thread, &text)) || text == nullptr)
    return {};
  std::wstring description = text;
  ::LocalFree(text);
  return description;
}

// The updater's installing thread while it runs, open for suspending; none before the install has
// named it, which it does only once its thread is up and running its own code.
platform::OwnedHandle InstallingThread(platform::ProcessId updater) {
  const platform::OwnedHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  if (!snapshot.Valid())
    return {};
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Thread32First(snapshot.Get(), &entry); more;
       more = ::Thread32Next(snapshot.Get(), &entry)) {
    if (entry.th32OwnerProcessID != static_cast<DWORD>(updater))
      continue;
    platform::OwnedHandle thread(::OpenThread(
        THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_QUERY_LIMITED_INFORMATION | SYNCHRONIZE,
        FALSE, entry.th32ThreadID));
    if (thread.Valid() && ::WaitForSingleObject(thread.Get(), 0) == WAIT_TIMEOUT &&
        DescriptionOf(thread.Get()) == kInstallingThread)
      return thread;
  }
  return {};
}

// Whether a file whose name holds `name` is in the sandbox the updater was placed in: the
// updater runs from <sandbox>/user/downloads, and installs within the sandbox.
bool InstallHasReached(platform::ProcessId updater, const std::string& name) {
  const platform::OwnedHandle process(
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(updater)));
  wchar_t image[MAX_PATH * 4];
  DWORD size = sizeof image / sizeof image[0];
  if (!process.Valid() || !::QueryFullProcessImageNameW(process.Get(), 0, image, &size))
    return false;
  const std::filesystem::path sandbox =
      std::filesystem::path(image).parent_path().parent_path().parent_path();
  std::error_code error;
  for (std::filesystem::recursive_directory_iterator it(sandbox, error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().filename().u8string().find(std::u8string(name.begin(), name.end())) !=
        std::u8string::npos)
      return true;
  }
  return false;
}

// A thread kept suspended for as long as this lives.
class SuspendedThread {
 public:
  explicit SuspendedThread(HANDLE thread) : m_thread(thread) {
    if (::SuspendThread(m_thread) == static_cast<DWORD>(-1))
      return;
    m_suspended = true;
    // The suspension is asked for, not waited for: reading the thread's registers waits until it
    // has stopped.
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    ::GetThreadContext(m_thread, &context);
  }
  ~SuspendedThread() {
    if (m_suspended)
      ::ResumeThread(m_thread);
  }
  SuspendedThread(const SuspendedThread&) = delete;
  SuspendedThread& operator=(const SuspendedThread&) = delete;
  bool Suspended() const { return m_suspended; }

 private:
  HANDLE m_thread;
  bool m_suspended = false;
};

}  // namespace

// Without a debugger the install cannot be stopped at a given call: its thread is suspended once
// the file has appeared, so that it stands in the writing of that file and not in its start-up,
// where it takes locks the updater's other threads need too. An install large enough not to end
// in the moment between is the caller's part. The window and task threads, which take the step's
// commands and report the progress, go on.
bool HoldTheInstallWhile(platform::ProcessId updater, const std::string& name,
                         const std::function<void()>& start, const std::function<void()>& step) {
  start();
  platform::OwnedHandle installing;
  if (!testsupport::WaitUntil(
          [&] {
            installing = InstallingThread(updater);
            return installing.Valid();
          },
          std::chrono::milliseconds(kReportBoundMs)) ||
      !testsupport::WaitUntil([&] { return InstallHasReached(updater, name); },
                              std::chrono::milliseconds(kReportBoundMs)))
    return false;
  const SuspendedThread held(installing.Get());
  if (!held.Suspended())
    return false;
  step();
  return true;
}

}  // namespace orvyn::updater::harness
