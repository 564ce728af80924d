/*
 * Starts the peer inside a job object and polls its output pipe. The constructor fills Running
 * step by step and returns early on failure, so the other methods must cope with a process that
 * was never set. Kill empties the process handle, which makes a second call, such as the
 * destructor's, do nothing.
 */
#include "platform/ui/win32_api.h"

#include <chrono>
#include <thread>

#include "platform/core/system_handle_win.h"
#include "platform/core/utf16_win.h"
#include "platform/core/wide_text.h"
#include "platform/ipc/tests/peer_process.h"
#include "platform/process/command_line.h"

namespace orvyn::platform {

const uint32_t kSystemTickStepMs = 16;

struct Peer::Running {
  OwnedHandle job;
  OwnedHandle process;
  OwnedHandle out;
  DWORD pid = 0;
};

Peer::Peer(const std::vector<std::string>& arguments) : m_running(std::make_unique<Running>()) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!::CreatePipe(&read, &write, &inheritable, 0))
    return;
  m_running->out.Reset(read);
  // Holds the write end for the length of the constructor only; a copy kept in this process would
  // hide the peer's end from NextByte.
  OwnedHandle childOut(write);
  ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);

  std::vector<std::string> argv = {ORVYN_IPC_TEST_PEER};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // CreateProcessW may write into its command line, so the text has to sit in a buffer of our own.
  Utf16String wide = Utf8ToUtf16(JoinCommandLine(argv));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = childOut.Get();
  PROCESS_INFORMATION started{};
  // Handles are inherited so the peer gets the pipe's write end, and it starts suspended so that
  // none of its code runs before it is put in the job.
  if (!::CreateProcessW(nullptr, AsWide(wide), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr,
                        nullptr, &startup, &started))
    return;
  // A test that dies leaves no peer behind: the job ends it with the test.
  m_running->job.Reset(::CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  ::SetInformationJobObject(m_running->job.Get(), JobObjectExtendedLimitInformation, &limits,
                            sizeof limits);
  ::AssignProcessToJobObject(m_running->job.Get(), started.hProcess);
  ::ResumeThread(started.hThread);
  ::CloseHandle(started.hThread);
  m_running->process.Reset(started.hProcess);
  m_running->pid = started.dwProcessId;
}

Peer::~Peer() {
  Kill();
}

void Peer::Kill() {
  if (m_running->process.Get() == nullptr)
    return;
  ::TerminateProcess(m_running->process.Get(), 137);
  ::WaitForSingleObject(m_running->process.Get(), kPeerLineBoundMs);
  m_running->process.Reset();
  m_running->pid = 0;
}

void Peer::Terminate() {
  // There is no SIGTERM to send here, so the peer gets no chance to finish its work.
  Kill();
}

pid_t Peer::Pid() const {
  return static_cast<pid_t>(m_running->pid);
}

int Peer::NextByte(uint32_t waitMs) {
  const auto start = std::chrono::steady_clock::now();
  // An anonymous pipe has no read with a timeout, so the loop peeks every 5 ms and reads only when
  // a byte is there. Bytes left by an ended peer are still delivered before the peek fails.
  for (;;) {
    DWORD available = 0;
    if (!::PeekNamedPipe(m_running->out.Get(), nullptr, 0, nullptr, &available, nullptr))
      return kEnded;
    if (available > 0) {
      unsigned char c = 0;
      DWORD got = 0;
      return ::ReadFile(m_running->out.Get(), &c, 1, &got, nullptr) && got == 1 ? c : kEnded;
    }
    // Checked after the peek, so a wait of 0 still looks once.
    if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(waitMs))
      return kNoByte;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace orvyn::platform
