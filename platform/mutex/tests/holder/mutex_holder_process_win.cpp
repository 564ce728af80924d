/*
 * Runs the helper as a child process whose standard output is a pipe, and reads its answer from
 * there. Start stores the process handle and the pipe's read end in Child, Ready polls the pipe
 * and closes it on its first call, and ExitCode and Kill close the process handle once the helper
 * has ended. A null handle means absent or closed, so the destructor can run after any of them.
 */
#include "platform/mutex/tests/holder/mutex_holder_process.h"

#include "platform/core/utf8_wide_win.h"

#include <windows.h>

namespace orvyn::platform::test_support {
namespace {

// Wine can take seconds to start a program on a loaded machine.
constexpr DWORD kAnswerWaitMs = 30'000;

// The build names the helper by its path, which the test programs of other folders start it by;
// where that path does not reach it, it is the one beside the test program.
std::wstring HolderPath() {
  const std::wstring built = WideFromUtf8(MUTEX_TEST_HOLDER);
  if (::GetFileAttributesW(built.c_str()) != INVALID_FILE_ATTRIBUTES)
    return built;
  std::wstring self(MAX_PATH, L'\0');
  const DWORD length = ::GetModuleFileNameW(nullptr, self.data(), MAX_PATH);
  self.resize(length);
  const std::string path = MUTEX_TEST_HOLDER;
  // With the test program at C:\t\run.exe and a built path of out/holder.exe this gives
  // C:\t\holder.exe. Where no separator is found, npos + 1 wraps to 0: the folder part is then
  // empty, or the built path is used whole.
  return self.substr(0, self.find_last_of(L"\\/") + 1) +
         WideFromUtf8(path.substr(path.find_last_of('/') + 1));
}

void CloseIfOpen(HANDLE& handle) {
  if (handle != nullptr) {
    ::CloseHandle(handle);
    handle = nullptr;
  }
}

}  // namespace

struct MutexHolderProcess::Child {
  HANDLE process = nullptr;
  HANDLE out = nullptr;
};

MutexHolderProcess::MutexHolderProcess() : m_child(std::make_unique<Child>()) {}

MutexHolderProcess::MutexHolderProcess(const char* name, Mode mode) : MutexHolderProcess() {
  Start(name, mode);
}

MutexHolderProcess::~MutexHolderProcess() {
  Kill();
  CloseIfOpen(m_child->out);
}

void MutexHolderProcess::Start(const char* name, Mode mode, const std::string& goFile) {
  // TRUE makes both pipe ends inheritable, though only the write end is meant for the helper; the
  // read end loses the flag again below.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, &inheritable, 0))
    return;
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  const char* modes[] = {"open", "own", "try", "exit"};
  std::string arguments = std::string(" \"") + name + "\" " + modes[mode];
  if (!goFile.empty())
    arguments += " \"" + goFile + "\"";
  // The quotes keep a path or name with spaces in one piece. CreateProcessW may write to its
  // command line, so it gets a mutable string.
  std::wstring wideLine = L"\"" + HolderPath() + L"\"" + WideFromUtf8(arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writeEnd;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION started{};
  if (::CreateProcessW(nullptr, wideLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &started)) {
    ::CloseHandle(started.hThread);
    m_child->process = started.hProcess;
  }
  ::CloseHandle(writeEnd);
  // This process has closed its write end by now, so when the helper ends, PeekNamedPipe fails and
  // Ready stops early.
  m_child->out = readEnd;
}

bool MutexHolderProcess::Ready() {
  if (m_child->out != nullptr) {
    char buffer[32] = {};
    DWORD got = 0;
    // The helper writes its one line at once; a read returns it, or nothing once it ended.
    const ULONGLONG start = ::GetTickCount64();
    // ReadFile alone would block without a limit, so the loop reads only after a peek has found
    // data.
    while (m_child->process != nullptr && ::GetTickCount64() - start < kAnswerWaitMs) {
      DWORD available = 0;
      if (!::PeekNamedPipe(m_child->out, nullptr, 0, nullptr, &available, nullptr))
        break;
      if (available > 0) {
        if (::ReadFile(m_child->out, buffer, sizeof(buffer) - 1, &got, nullptr) && got > 0)
          m_answer.assign(buffer, got);
        break;
      }
      ::Sleep(5);
    }
    CloseIfOpen(m_child->out);
  }
  return m_answer.starts_with("ready");
}

int MutexHolderProcess::ExitCode() {
  // After a time-out the handle stays open, so Kill can still end the helper.
  if (m_child->process == nullptr ||
      ::WaitForSingleObject(m_child->process, kAnswerWaitMs) != WAIT_OBJECT_0) {
    return -1;
  }
  DWORD code = 0;
  ::GetExitCodeProcess(m_child->process, &code);
  CloseIfOpen(m_child->process);
  return static_cast<int>(code);
}

void MutexHolderProcess::Kill() {
  // TerminateProcess may return before the process has ended; the wait lets a test count on its
  // being gone.
  if (m_child->process != nullptr) {
    ::TerminateProcess(m_child->process, 1);
    ::WaitForSingleObject(m_child->process, INFINITE);
    CloseIfOpen(m_child->process);
  }
}

}  // namespace orvyn::platform::test_support
