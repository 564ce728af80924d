/*
 * Starts programs with CreateProcessW and follows them through the process handle. The
 * StartProcess and StartCommandLine functions all end in Start, which hands the handle to the
 * returned Process. Wait, in both forms, and Kill work on that handle and not on the id, and the
 * exit code is stored once read. The open handle also keeps the process object, and with it the
 * exit code, available after the program has ended.
 */
#include "platform/process/process.h"

#include "platform/core/system_call_log.h"
#include "platform/core/time_scale.h"
#include "platform/core/utf8_wide_win.h"
#include "platform/process/command_line.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <tlhelp32.h>

namespace orvyn::platform {
namespace {

constexpr uint32_t kPollMs = 5;
constexpr uint32_t kNoLimit = 0xFFFFFFFFu;

std::optional<int> ExitCodeOf(HANDLE process) {
  DWORD code = 0;
  if (!::GetExitCodeProcess(process, &code))
    return std::nullopt;
  // The 32 bits are kept as they are, so 0xFFFFFFFF reads as -1.
  return static_cast<int>(code);
}

// The line is the system's to read as it is; CreateProcessW may write into its copy.
ProcessStart Start(std::wstring line, const ProcessOptions& options) {
  ProcessStart start;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  const std::wstring folder = WideFromUtf8(options.workingFolder);
  // Named, never inherited: a program started while this one runs lowered (the launcher during
  // its downloads) would otherwise run lowered too.
  const DWORD flags =
      NORMAL_PRIORITY_CLASS | (options.newProcessGroup ? CREATE_NEW_PROCESS_GROUP : 0);
  NoteSystemCall("CreateProcessW", {flags});
  // With no application name given, the system takes the program from the start of the line. The
  // FALSE turns handle inheritance off.
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &started)) {
    start.error = static_cast<int>(::GetLastError());
    return start;
  }
  ::CloseHandle(started.hThread);
  // The Process owns hProcess from here on and closes it in Detach.
  start.process = Process(static_cast<ProcessId>(started.dwProcessId), started.hProcess);
  return start;
}

}  // namespace

int ExitCodeOfReturn(int returned) noexcept {
  return returned;
}

ProcessId CurrentProcessId() noexcept {
  return static_cast<ProcessId>(::GetCurrentProcessId());
}

// The system keeps each process's parent only in its list of processes.
ProcessId ParentProcessId() noexcept {
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE)
    return 0;
  const DWORD self = ::GetCurrentProcessId();
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the size is set beforehand.
  entry.dwSize = sizeof entry;
  ProcessId parent = 0;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more;
       more = ::Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == self) {
      parent = static_cast<ProcessId>(entry.th32ParentProcessID);
      break;
    }
  }
  ::CloseHandle(snapshot);
  return parent;
}

std::optional<int> Process::Wait(uint32_t timeoutMs, Clock& clock, Sleeper& sleeper) {
  if (m_exitCode || m_handle == nullptr)
    return m_exitCode;
  const uint32_t start = clock.TickCount();
  for (;;) {
    // Asks without waiting, so that the time passes only on the caller's clock and sleeper.
    const DWORD state = ::WaitForSingleObject(m_handle, 0);
    if (state == WAIT_OBJECT_0) {
      m_exitCode = ExitCodeOf(m_handle);
      return m_exitCode;
    }
    if (state != WAIT_TIMEOUT)
      return std::nullopt;
    // Unsigned arithmetic keeps the elapsed time right across a wrap of the tick count.
    const uint32_t elapsed = clock.TickCount() - start;
    if (timeoutMs != kNoLimit && elapsed >= timeoutMs)
      return std::nullopt;
    const uint32_t left = timeoutMs == kNoLimit ? kPollMs : timeoutMs - elapsed;
    sleeper.SleepMs(left < kPollMs ? left : kPollMs);
  }
}

std::optional<int> Process::Wait(uint32_t timeoutMs) {
  if (m_exitCode || m_handle == nullptr)
    return m_exitCode;
  // No limit is passed on as INFINITE and is kept out of the scaling, which is for finite times
  // only.
  const DWORD wait = timeoutMs == kNoLimit ? INFINITE : ScaledWaitMs(timeoutMs);
  if (::WaitForSingleObject(m_handle, wait) != WAIT_OBJECT_0)
    return std::nullopt;
  // If the code cannot be read the member stays empty, and a later Wait asks again.
  m_exitCode = ExitCodeOf(m_handle);
  return m_exitCode;
}

bool Process::Kill() {
  // TerminateProcess only sets the end going; Wait tells when the process is gone.
  return m_handle != nullptr && !m_exitCode && ::TerminateProcess(m_handle, KILLED_EXIT_CODE);
}

// The program runs on by itself; only the handle is given up.
void Process::Detach() noexcept {
  if (m_handle != nullptr)
    ::CloseHandle(m_handle);
  m_handle = nullptr;
  m_id = 0;
  m_exitCode.reset();
}

ProcessStart StartProcess(const std::vector<std::string>& argv, const ProcessOptions& options) {
  const std::string line = JoinCommandLine(argv);
  // An empty program name joins to a pair of quotes, not to an empty line, so it needs its own
  // test. The empty line catches a program name that holds a double quote.
  if (argv.empty() || argv.front().empty() || line.empty()) {
    ProcessStart start;
    start.error = ERROR_INVALID_PARAMETER;
    return start;
  }
  return Start(WideFromUtf8(line), options);
}

ProcessStart StartCommandLine(std::string_view commandLine, const ProcessOptions& options) {
  return Start(WideFromUtf8(commandLine), options);
}

ProcessStart StartCommandLine(Utf16View commandLine, const ProcessOptions& options) {
  // Copies unit by unit, as wchar_t has 16 bits on Windows; an unpaired surrogate therefore
  // reaches the program unchanged.
  return Start(std::wstring(commandLine.begin(), commandLine.end()), options);
}

}  // namespace orvyn::platform
