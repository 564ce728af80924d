#pragma once
// A process held at the entry of one of its functions, with the test's thread as its debugger: a
// breakpoint there stops every thread that calls the function, the call's first argument (a path)
// tells the call waited for from the others, and the others are let on as if never stopped. A
// thread held at a function's entry holds none of the locks it takes inside, which a thread
// suspended wherever it stands may hold while the process's other threads need them.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/system_handle_win.h"

namespace orvyn::testsupport {

// A thread kept suspended for as long as this lives.
class HeldThread {
 public:
  explicit HeldThread(platform::OwnedHandle thread) : m_thread(std::move(thread)) {}
  ~HeldThread() {
    if (m_thread.Valid())
      ::ResumeThread(m_thread.Get());
  }
  HeldThread(HeldThread&&) = default;
  HeldThread& operator=(HeldThread&&) = delete;
  HeldThread(const HeldThread&) = delete;
  HeldThread& operator=(const HeldThread&) = delete;

 private:
  platform::OwnedHandle m_thread;
};

// Every call must come from the thread that made the object: the system hands a process's debug
// events to the thread that attached to it, and to no other.
class DebuggedProcess {
 public:
  // Attaches as the process's debugger and waits, within the bound, until the system has told
  // what the process is made of. Ending the test does not end the process.
  DebuggedProcess(DWORD process, uint32_t boundMs);
  ~DebuggedProcess() { Detach(); }
  DebuggedProcess(const DebuggedProcess&) = delete;
  DebuggedProcess& operator=(const DebuggedProcess&) = delete;

  bool Attached() const { return m_attached; }
  // Attached to a process that has not ended.
  bool Going() const { return m_attached && !m_ended; }

  // Puts the breakpoint at the entry of `function` as the first of `modules` that the process
  // has loaded exports it; false when none does.
  bool BreakAt(std::initializer_list<const wchar_t*> modules, const char* function);

  // Lets the process run until a thread enters the function with a first argument, a wide string,
  // that `wanted` takes: that thread, suspended at the entry with the breakpoint taken out, so
  // that once resumed it makes the call as if it had never stopped. None when the process ended
  // or the bound passed first.
  std::optional<HeldThread> RunUntilACallWith(
      const std::function<bool(const std::wstring&)>& wanted, uint32_t boundMs);

  // Runs `step` on a thread of its own while this one goes on taking the process's events, so the
  // process answers whatever the step asks of it.
  void RunWhile(const std::function<void()>& step);

  // Takes the breakpoint out and lets the process go on without a debugger.
  void Detach();

 private:
  // Takes one event, waiting at most waitMs for it, and lets the process go on from it; false
  // when none came. A call `wanted` takes leaves its thread in `caught`.
  bool Pump(DWORD waitMs, const std::function<bool(const std::wstring&)>* wanted,
            std::optional<HeldThread>* caught);
  DWORD OnEntry(DWORD thread, const std::function<bool(const std::wstring&)>* wanted,
                std::optional<HeldThread>* caught);
  DWORD OnStep(DWORD thread);
  bool Arm(bool armed);
  // While one thread is stepped over the entry, the breakpoint out, the process's other threads
  // stand still: one of them coming to the entry meanwhile would make its call unseen.
  void StopForTheStep(DWORD thread);
  void LetGoAfterTheStep();

  DWORD m_id;
  platform::OwnedHandle m_process;
  bool m_attached = false;
  bool m_ended = false;
  bool m_attachBreakSeen = false;
  uintptr_t m_breakpoint = 0;
  uint8_t m_original = 0;
  bool m_armed = false;
  // Once a call is caught the breakpoint stays out for good.
  bool m_caught = false;
  // The thread being stepped over the entry's first instruction, the breakpoint out meanwhile.
  DWORD m_stepping = 0;
  // The process's threads, as the system reports them to its debugger.
  std::set<DWORD> m_threads;
  std::vector<platform::OwnedHandle> m_stoppedForTheStep;
};

}  // namespace orvyn::testsupport
