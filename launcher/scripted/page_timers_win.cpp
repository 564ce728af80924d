/*
 * Runs each queued action once, after its delay, on the thread whose message loop serves this
 * object's hidden window. After stores the action under a new id and starts a Win32 timer with
 * that id; the window procedure hands the expired id to Fire, which looks the action up and runs
 * it. The object's address travels through the window's creation parameter into its user data.
 */
#include "platform/ui/win32_api.h"

#include "launcher/scripted/page_timers_win.h"

#include "platform/ui/messages.h"

namespace orvyn::launcher {
namespace {

constexpr const wchar_t* TIMER_CLASS = L"OrvynScriptedPageTimers";

LRESULT CALLBACK TimerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  } else if (message == platform::WM_TIMER) {
    // Win32 timers repeat until killed, so this comes before the action runs: an action that pumps
    // messages would otherwise see its timer expire again.
    auto* timers = reinterpret_cast<PageTimers*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    ::KillTimer(window, wParam);
    if (timers != nullptr)
      timers->Fire(static_cast<uintptr_t>(wParam));
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

void EnsureTimerClass() {
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = TimerProcedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = TIMER_CLASS;
    return ::RegisterClassExW(&windowClass) != 0;
  }();
  (void)registered;
}

}  // namespace

PageTimers::PageTimers() {
  EnsureTimerClass();
  // Never shown: a window only for its timers.
  m_window = ::CreateWindowExW(0, TIMER_CLASS, L"", 0, 0, 0, 0, 0, nullptr, nullptr,
                               ::GetModuleHandleW(nullptr), this);
}

PageTimers::~PageTimers() {
  Clear();
  if (m_window != nullptr)
    ::DestroyWindow(m_window);
}

void PageTimers::After(uint32_t delayMs, std::function<void()> action) {
  if (m_window == nullptr)
    return;
  // Ids only count up, so a WM_TIMER still queued after Clear finds no entry in Fire instead of a
  // newer action.
  const uintptr_t id = ++m_lastId;
  m_actions[id] = std::move(action);
  // A zero delay still waits for the loop, as setTimeout does.
  if (::SetTimer(m_window, id, delayMs == 0 ? USER_TIMER_MINIMUM : delayMs, nullptr) == 0)
    m_actions.erase(id);
}

void PageTimers::Clear() {
  for (const auto& [id, action] : m_actions)
    ::KillTimer(m_window, id);
  m_actions.clear();
}

void PageTimers::Fire(uintptr_t id) {
  const auto found = m_actions.find(id);
  if (found == m_actions.end())
    return;
  // Moved out and erased before the call, so the action may itself call After or Clear.
  const std::function<void()> action = std::move(found->second);
  m_actions.erase(found);
  action();
}

}  // namespace orvyn::launcher
