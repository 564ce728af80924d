#include <windows.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>

#include "platform/core/system_handle_win.h"
#include "platform/core/utf8_wide_win.h"
#include "testsupport/host_path.h"
#include "testsupport/program_process.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"
#include "testsupport/utf8_path.h"
#include "testsupport/wait_until.h"

namespace orvyn::testsupport {

using platform::WideFromUtf8;

namespace {

using Handle = platform::OwnedHandle;

// One argument as the C runtime's command-line split gives it back.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
  if (!line.empty())
    line += L' ';
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes double only before a quote, which then gets one of its own.
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    line += c;
    backslashes = 0;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

std::wstring CommandLine(const std::vector<std::string>& argv) {
  std::wstring line;
  for (const std::string& argument : argv)
    AppendQuoted(line, WideFromUtf8(argument));
  return line;
}

bool IsLinuxProgram(const std::string& path) {
  std::ifstream file(Utf8Path(path), std::ios::binary);
  char magic[4] = {};
  return file.read(magic, sizeof(magic)) && magic[0] == '\x7f' && magic[1] == 'E' &&
         magic[2] == 'L' && magic[3] == 'F';
}

// Starts a program with only the listed handles inherited; its process and main thread, still
// suspended.
bool CreateWithHandles(std::wstring commandLine, HANDLE input, HANDLE output, HANDLE error,
                       PROCESS_INFORMATION& started) {
  HANDLE inherited[3] = {input, output, error};
  DWORD count = 0;
  HANDLE unique[3];
  for (HANDLE handle : inherited) {
    bool seen = false;
    for (DWORD i = 0; i < count; ++i)
      seen = seen || unique[i] == handle;
    if (!seen)
      unique[count++] = handle;
  }
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size))
    return false;
  bool created = false;
  if (UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, unique,
                                count * sizeof(HANDLE), nullptr, nullptr)) {
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = input;
    startup.StartupInfo.hStdOutput = output;
    startup.StartupInfo.hStdError = error;
    startup.lpAttributeList = attributes;
    created =
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                       CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT,
                       nullptr, nullptr, &startup.StartupInfo, &started);
  }
  DeleteProcThreadAttributeList(attributes);
  return created;
}

Handle Inheritable(HANDLE handle) {
  HANDLE copy = nullptr;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS))
    return Handle();
  return Handle(copy);
}

Handle NullDevice() {
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  return Handle(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0,
                            nullptr));
}

// Runs a Linux command line detached, as Wine starts Linux programs.
void RunDetached(const std::vector<std::string>& argv) {
  const Handle none = NullDevice();
  PROCESS_INFORMATION started{};
  if (CreateWithHandles(CommandLine(argv), none.Get(), none.Get(), none.Get(), started)) {
    const Handle thread(started.hThread);
    const Handle process(started.hProcess);
    // Wine gives no handles for a Linux program; a Windows one (none here) would stay suspended.
    if (thread)
      ResumeThread(thread.Get());
  }
}

// The shell that runs a Linux program for a Windows test: it reports the program's process id,
// its output and its exit status through files of `folder`, each written whole under a
// temporary name first.
constexpr const char* kLinuxRunner =
    "folder=$1; shift; \"$@\" > \"$folder/output\" & echo $! > \"$folder/pid.new\"; "
    "mv \"$folder/pid.new\" \"$folder/pid\"; wait $!; echo $? > \"$folder/status.new\"; "
    "mv \"$folder/status.new\" \"$folder/status\"";

}  // namespace

// A Windows program runs in a job of its own that ends everything in it when the job's handle
// closes (at the latest when the test's process ends). A Linux program is run by a shell that
// reports through files.
struct ProgramProcess {
  // Windows program
  Handle process;
  Handle job;
  Handle output;
  // Linux program
  std::unique_ptr<TempFolder> files;
  std::atomic<bool> killed{false};
  std::streamoff outputRead = 0;
  std::mutex mutex;
};

void ProgramProcessDeleter::operator()(ProgramProcess* process) const {
  delete process;
}

ProgramProcess* StartProgramProcess(const std::vector<std::string>& argv) {
  auto started = std::make_unique<ProgramProcess>();
  if (IsLinuxProgram(argv[0])) {
    started->files = std::make_unique<TempFolder>("orvyn-linux-program");
    std::vector<std::string> runner = {"/bin/sh", "-c", kLinuxRunner, "sh",
                                       HostPath(started->files->Root())};
    runner.insert(runner.end(), argv.begin(), argv.end());
    RunDetached(runner);
    return started.release();
  }

  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
    return nullptr;
  started->output.Reset(readEnd);
  const Handle writer(writeEnd);
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  const Handle input = NullDevice();
  Handle error = Inheritable(GetStdHandle(STD_ERROR_HANDLE));
  if (!error)
    error = Inheritable(writeEnd);

  started->job.Reset(CreateJobObjectW(nullptr, nullptr));
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!started->job ||
      !SetInformationJobObject(started->job.Get(), JobObjectExtendedLimitInformation, &limits,
                               sizeof(limits)))
    return nullptr;
  PROCESS_INFORMATION created{};
  if (!CreateWithHandles(CommandLine(argv), input.Get(), writeEnd, error.Get(), created))
    return nullptr;
  started->process.Reset(created.hProcess);
  const Handle thread(created.hThread);
  // Suspended until it is in the job, so nothing it starts escapes the job.
  if (!AssignProcessToJobObject(started->job.Get(), created.hProcess)) {
    TerminateProcess(created.hProcess, 1);
    return nullptr;
  }
  ResumeThread(created.hThread);
  return started.release();
}

size_t ReadProgramOutput(ProgramProcess& process, char* buffer, size_t size) {
  if (process.output) {
    DWORD read = 0;
    if (!ReadFile(process.output.Get(), buffer, static_cast<DWORD>(size), &read, nullptr))
      return 0;
    return read;
  }
  // The output file grows while the program runs; it is whole once the status is there.
  // The file is opened afresh each time: a stream that once met its end does not see what is
  // appended later.
  for (;;) {
    const bool ended = process.killed || Exists(process.files->Path("status"));
    std::ifstream output(Utf8Path(process.files->Path("output")), std::ios::binary);
    if (output.seekg(process.outputRead)) {
      output.read(buffer, static_cast<std::streamsize>(size));
      const std::streamsize read = output.gcount();
      if (read > 0) {
        process.outputRead += read;
        return static_cast<size_t>(read);
      }
    }
    if (ended)
      return 0;
    Sleep(5);
  }
}

std::optional<int> WaitProgramProcess(ProgramProcess& process, std::chrono::milliseconds limit) {
  if (process.process) {
    if (WaitForSingleObject(process.process.Get(), static_cast<DWORD>(limit.count())) !=
        WAIT_OBJECT_0)
      return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process.process.Get(), &code);
    return static_cast<int>(code);
  }
  const std::string status = process.files->Path("status");
  if (!WaitUntil([&] { return Exists(status); }, limit, std::chrono::milliseconds(5)))
    return std::nullopt;
  return std::atoi(ReadText(status).c_str());
}

void KillProgramProcess(ProgramProcess& process) {
  std::lock_guard<std::mutex> lock(process.mutex);
  if (process.process) {
    TerminateJobObject(process.job.Get(), 1);
    WaitForSingleObject(process.process.Get(), 30000);
    return;
  }
  // The shell writes the program's id at once; a Linux kill ends it, and the shell then writes
  // its status.
  const std::string pid = process.files->Path("pid");
  if (!Exists(process.files->Path("status")) &&
      WaitUntil([&] { return Exists(pid); }, std::chrono::seconds(30))) {
    // It may have ended just before: the shell then reports no such process.
    RunDetached({"/bin/sh", "-c", "kill -KILL \"$1\" 2>/dev/null", "sh",
                 ReadText(pid).substr(0, ReadText(pid).find('\n'))});
    WaitUntil([&] { return Exists(process.files->Path("status")); }, std::chrono::seconds(30));
  }
  process.killed = true;
}

}  // namespace orvyn::testsupport
