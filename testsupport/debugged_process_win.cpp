#include "testsupport/debugged_process_win.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <psapi.h>

namespace orvyn::testsupport {
namespace {

constexpr uint8_t kBreakInstruction = 0xCC;
constexpr DWORD kTrapFlag = 0x100;
// What a 32-bit process under the 64-bit system reports for its own breakpoints and steps.
constexpr DWORD kWow64Breakpoint = 0x4000001F;
constexpr DWORD kWow64SingleStep = 0x4000001E;
// The longest path the wide calls take.
constexpr size_t kLongestPath = 32768;

template <typename T>
bool ReadRemote(HANDLE process, uintptr_t address, T& out) {
  SIZE_T got = 0;
  return ::ReadProcessMemory(process, reinterpret_cast<const void*>(address), &out, sizeof out,
                             &got) &&
         got == sizeof out;
}

bool ReadRemoteBytes(HANDLE process, uintptr_t address, void* out, size_t size) {
  SIZE_T got = 0;
  return size == 0 ||
         (::ReadProcessMemory(process, reinterpret_cast<const void*>(address), out, size, &got) &&
          got == size);
}

// A wide string of the process, read a page at a time so that one ending just before memory that
// cannot be read is still read whole.
std::optional<std::wstring> ReadWideString(HANDLE process, uintptr_t address) {
  constexpr uintptr_t kPage = 4096;
  std::wstring text;
  wchar_t chunk[kPage / sizeof(wchar_t)];
  while (text.size() < kLongestPath) {
    const size_t count = std::max<size_t>((kPage - address % kPage) / sizeof(wchar_t), 1);
    if (!ReadRemoteBytes(process, address, chunk, count * sizeof(wchar_t)))
      return std::nullopt;
    for (size_t i = 0; i < count; ++i) {
      if (chunk[i] == L'\0')
        return text;
      text.push_back(chunk[i]);
    }
    address += count * sizeof(wchar_t);
  }
  return std::nullopt;
}

// Where a module loaded at `base` of the process exports `function` from, read from the module's
// own export table in the process; none when it does not, or forwards it to another module.
std::optional<uintptr_t> ExportOf(HANDLE process, uintptr_t base, const char* function) {
  IMAGE_DOS_HEADER dos{};
  IMAGE_NT_HEADERS nt{};
  if (!ReadRemote(process, base, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE ||
      !ReadRemote(process, base + static_cast<uintptr_t>(dos.e_lfanew), nt) ||
      nt.Signature != IMAGE_NT_SIGNATURE || nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR_MAGIC)
    return std::nullopt;
  const IMAGE_DATA_DIRECTORY directory =
      nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  IMAGE_EXPORT_DIRECTORY exports{};
  if (directory.VirtualAddress == 0 ||
      !ReadRemote(process, base + directory.VirtualAddress, exports))
    return std::nullopt;
  std::vector<DWORD> names(exports.NumberOfNames);
  std::vector<WORD> ordinals(exports.NumberOfNames);
  if (!ReadRemoteBytes(process, base + exports.AddressOfNames, names.data(),
                       names.size() * sizeof(DWORD)) ||
      !ReadRemoteBytes(process, base + exports.AddressOfNameOrdinals, ordinals.data(),
                       ordinals.size() * sizeof(WORD)))
    return std::nullopt;
  const size_t length = std::strlen(function) + 1;
  std::vector<char> name(length);
  for (size_t i = 0; i < names.size(); ++i) {
    if (!ReadRemoteBytes(process, base + names[i], name.data(), length) ||
        std::memcmp(name.data(), function, length) != 0)
      continue;
    DWORD entry = 0;
    if (ordinals[i] >= exports.NumberOfFunctions ||
        !ReadRemote(process, base + exports.AddressOfFunctions + ordinals[i] * sizeof(DWORD),
                    entry))
      return std::nullopt;
    // An address inside the export table is the name of the module the call is forwarded to.
    if (entry >= directory.VirtualAddress && entry < directory.VirtualAddress + directory.Size)
      return std::nullopt;
    return base + entry;
  }
  return std::nullopt;
}

// Where the process has loaded the module of this name; none when it has not.
std::optional<uintptr_t> ModuleBase(HANDLE process, const wchar_t* module) {
  std::vector<HMODULE> modules(256);
  for (;;) {
    DWORD needed = 0;
    const auto size = static_cast<DWORD>(modules.size() * sizeof(HMODULE));
    if (!::EnumProcessModulesEx(process, modules.data(), size, &needed, LIST_MODULES_DEFAULT))
      return std::nullopt;
    if (needed <= size) {
      modules.resize(needed / sizeof(HMODULE));
      break;
    }
    modules.resize(needed / sizeof(HMODULE));
  }
  for (HMODULE loaded : modules) {
    wchar_t name[MAX_PATH];
    const DWORD length = ::GetModuleBaseNameW(process, loaded, name, MAX_PATH);
    if (length != 0 &&
        ::CompareStringOrdinal(name, static_cast<int>(length), module, -1, TRUE) == CSTR_EQUAL)
      return reinterpret_cast<uintptr_t>(loaded);
  }
  return std::nullopt;
}

#ifdef _WIN64
uintptr_t InstructionPointer(const CONTEXT& context) {
  return static_cast<uintptr_t>(context.Rip);
}
void SetInstructionPointer(CONTEXT& context, uintptr_t at) {
  context.Rip = at;
}
// The first argument at a function's entry: in a register.
std::optional<uintptr_t> FirstArgument(HANDLE, const CONTEXT& context) {
  return static_cast<uintptr_t>(context.Rcx);
}
#else
uintptr_t InstructionPointer(const CONTEXT& context) {
  return static_cast<uintptr_t>(context.Eip);
}
void SetInstructionPointer(CONTEXT& context, uintptr_t at) {
  context.Eip = static_cast<DWORD>(at);
}
// The first argument at a function's entry: on the stack, above the return address.
std::optional<uintptr_t> FirstArgument(HANDLE process, const CONTEXT& context) {
  DWORD argument = 0;
  if (!ReadRemote(process, context.Esp + sizeof(DWORD), argument))
    return std::nullopt;
  return argument;
}
#endif

platform::OwnedHandle OpenThreadForControl(DWORD thread) {
  return platform::OwnedHandle(::OpenThread(
      THREAD_GET_CONTEXT | THREAD_SET_CONTEXT | THREAD_SUSPEND_RESUME | THREAD_QUERY_INFORMATION,
      FALSE, thread));
}

}  // namespace

DebuggedProcess::DebuggedProcess(DWORD process, uint32_t boundMs)
    : m_id(process),
      m_process(::OpenProcess(
          PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_VM_OPERATION | PROCESS_QUERY_INFORMATION,
          FALSE, process)) {
  if (!m_process.Valid() || !::DebugActiveProcess(process))
    return;
  m_attached = true;
  ::DebugSetProcessKillOnExit(FALSE);
  // The system reports the process's threads and modules first, then a breakpoint of its own on a
  // thread it starts in the process.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  while (!m_attachBreakSeen && !m_ended && std::chrono::steady_clock::now() < deadline)
    Pump(10, nullptr, nullptr);
  if (!m_attachBreakSeen)
    Detach();
}

bool DebuggedProcess::BreakAt(std::initializer_list<const wchar_t*> modules, const char* function) {
  if (!m_attached || m_breakpoint != 0)
    return false;
  for (const wchar_t* module : modules) {
    const auto base = ModuleBase(m_process.Get(), module);
    const auto entry = base ? ExportOf(m_process.Get(), *base, function) : std::nullopt;
    if (!entry || !ReadRemote(m_process.Get(), *entry, m_original))
      continue;
    m_breakpoint = *entry;
    return Arm(true);
  }
  return false;
}

std::optional<HeldThread> DebuggedProcess::RunUntilACallWith(
    const std::function<bool(const std::wstring&)>& wanted, uint32_t boundMs) {
  std::optional<HeldThread> caught;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  while (m_attached && m_breakpoint != 0 && !m_caught && !m_ended) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
      break;
    Pump(static_cast<DWORD>(left.count()), &wanted, &caught);
  }
  return caught;
}

void DebuggedProcess::RunWhile(const std::function<void()>& step) {
  std::atomic<bool> done{false};
  std::thread stepping([&] {
    step();
    done.store(true);
  });
  // The step's end is looked at between the events: a debugger waits on nothing else.
  while (!done.load()) {
    if (!m_attached || m_ended || !Pump(5, nullptr, nullptr))
      std::this_thread::yield();
  }
  stepping.join();
}

void DebuggedProcess::Detach() {
  if (!m_attached)
    return;
  if (m_armed)
    Arm(false);
  m_caught = true;  // nothing puts the breakpoint back now
  // Events already on their way (a thread that met the breakpoint before it was taken out) are
  // answered here: left for the system, a breakpoint of ours would end the process.
  while (!m_ended && Pump(0, nullptr, nullptr)) {
  }
  if (m_stepping != 0 && !m_ended) {
    // Its step is not taken yet: without a debugger the trap would end the process.
    const platform::OwnedHandle thread = OpenThreadForControl(m_stepping);
    if (thread.Valid() && ::SuspendThread(thread.Get()) != static_cast<DWORD>(-1)) {
      CONTEXT context{};
      context.ContextFlags = CONTEXT_CONTROL;
      if (::GetThreadContext(thread.Get(), &context)) {
        context.EFlags &= ~kTrapFlag;
        ::SetThreadContext(thread.Get(), &context);
      }
      ::ResumeThread(thread.Get());
    }
    m_stepping = 0;
  }
  LetGoAfterTheStep();
  if (!m_ended)
    ::DebugActiveProcessStop(m_id);
  m_attached = false;
}

bool DebuggedProcess::Pump(DWORD waitMs, const std::function<bool(const std::wstring&)>* wanted,
                           std::optional<HeldThread>* caught) {
  DEBUG_EVENT event{};
  if (!::WaitForDebugEvent(&event, waitMs))
    return false;
  DWORD answer = DBG_CONTINUE;
  switch (event.dwDebugEventCode) {
    case CREATE_PROCESS_DEBUG_EVENT:
      if (event.u.CreateProcessInfo.hFile != nullptr)
        ::CloseHandle(event.u.CreateProcessInfo.hFile);
      m_threads.insert(event.dwThreadId);
      break;
    case CREATE_THREAD_DEBUG_EVENT:
      m_threads.insert(event.dwThreadId);
      if (m_stepping != 0)
        StopForTheStep(event.dwThreadId);
      break;
    case EXIT_THREAD_DEBUG_EVENT:
      m_threads.erase(event.dwThreadId);
      break;
    case LOAD_DLL_DEBUG_EVENT:
      if (event.u.LoadDll.hFile != nullptr)
        ::CloseHandle(event.u.LoadDll.hFile);
      break;
    case EXIT_PROCESS_DEBUG_EVENT:
      m_ended = true;
      break;
    case EXCEPTION_DEBUG_EVENT: {
      const EXCEPTION_RECORD& record = event.u.Exception.ExceptionRecord;
      const auto at = reinterpret_cast<uintptr_t>(record.ExceptionAddress);
      const bool breakpoint =
          record.ExceptionCode == EXCEPTION_BREAKPOINT || record.ExceptionCode == kWow64Breakpoint;
      const bool step =
          record.ExceptionCode == EXCEPTION_SINGLE_STEP || record.ExceptionCode == kWow64SingleStep;
      // The address of the breakpoint instruction, or the one after it, by the system's habit.
      if (breakpoint && m_breakpoint != 0 && (at == m_breakpoint || at == m_breakpoint + 1))
        answer = OnEntry(event.dwThreadId, wanted, caught);
      else if (breakpoint && (!m_attachBreakSeen || record.ExceptionCode == kWow64Breakpoint))
        m_attachBreakSeen = true;  // the system's own on attaching, once for each word size
      else if (step && event.dwThreadId == m_stepping)
        answer = OnStep(event.dwThreadId);
      else
        answer = DBG_EXCEPTION_NOT_HANDLED;
      break;
    }
    default:
      break;
  }
  ::ContinueDebugEvent(event.dwProcessId, event.dwThreadId, answer);
  return true;
}

DWORD DebuggedProcess::OnEntry(DWORD threadId,
                               const std::function<bool(const std::wstring&)>* wanted,
                               std::optional<HeldThread>* caught) {
  platform::OwnedHandle thread = OpenThreadForControl(threadId);
  CONTEXT context{};
  context.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER;
  if (!thread.Valid() || !::GetThreadContext(thread.Get(), &context))
    return DBG_EXCEPTION_NOT_HANDLED;
  // Back onto the entry, to make the call's first instruction itself once let on.
  if (InstructionPointer(context) == m_breakpoint + 1)
    SetInstructionPointer(context, m_breakpoint);
  const auto argument = FirstArgument(m_process.Get(), context);
  const auto path =
      argument && *argument != 0 ? ReadWideString(m_process.Get(), *argument) : std::nullopt;
  if (!m_caught && wanted != nullptr && caught != nullptr && path && (*wanted)(*path)) {
    m_caught = true;
    if (m_armed)
      Arm(false);
    if (::SuspendThread(thread.Get()) == static_cast<DWORD>(-1))
      return DBG_EXCEPTION_NOT_HANDLED;
    ::SetThreadContext(thread.Get(), &context);
    caught->emplace(std::move(thread));
    return DBG_CONTINUE;
  }
  // Another call: the first instruction is made with the breakpoint out, one step, after which
  // it goes back in. A call met just as another was being stepped over stands at the entry until
  // that step is done, and meets the breakpoint again then.
  if (m_armed && m_stepping == 0) {
    Arm(false);
    context.EFlags |= kTrapFlag;
    m_stepping = threadId;
    for (const DWORD other : m_threads) {
      if (other != threadId)
        StopForTheStep(other);
    }
  }
  ::SetThreadContext(thread.Get(), &context);
  return DBG_CONTINUE;
}

DWORD DebuggedProcess::OnStep(DWORD threadId) {
  m_stepping = 0;
  LetGoAfterTheStep();
  const platform::OwnedHandle thread = OpenThreadForControl(threadId);
  CONTEXT context{};
  context.ContextFlags = CONTEXT_CONTROL;
  if (thread.Valid() && ::GetThreadContext(thread.Get(), &context)) {
    context.EFlags &= ~kTrapFlag;
    ::SetThreadContext(thread.Get(), &context);
  }
  if (!m_caught)
    Arm(true);
  return DBG_CONTINUE;
}

void DebuggedProcess::StopForTheStep(DWORD thread) {
  platform::OwnedHandle handle = OpenThreadForControl(thread);
  if (handle.Valid() && ::SuspendThread(handle.Get()) != static_cast<DWORD>(-1))
    m_stoppedForTheStep.push_back(std::move(handle));
}

void DebuggedProcess::LetGoAfterTheStep() {
  for (const platform::OwnedHandle& thread : m_stoppedForTheStep)
    ::ResumeThread(thread.Get());
  m_stoppedForTheStep.clear();
}

bool DebuggedProcess::Arm(bool armed) {
  const uint8_t byte = armed ? kBreakInstruction : m_original;
  DWORD was = 0;
  void* at = reinterpret_cast<void*>(m_breakpoint);
  if (!::VirtualProtectEx(m_process.Get(), at, 1, PAGE_EXECUTE_READWRITE, &was))
    return false;
  SIZE_T written = 0;
  const bool ok = ::WriteProcessMemory(m_process.Get(), at, &byte, 1, &written) && written == 1;
  ::VirtualProtectEx(m_process.Get(), at, 1, was, &was);
  ::FlushInstructionCache(m_process.Get(), at, 1);
  if (ok)
    m_armed = armed;
  return ok;
}

}  // namespace orvyn::testsupport
