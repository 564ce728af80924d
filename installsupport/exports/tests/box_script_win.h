#pragma once
// Plays a player's part against a box shown modally on this thread: once the box is on screen,
// each step runs from the box's own message loop (a thread timer), one after another; a watchdog
// closes the box should a step never end it.
#include "platform/ui/win32_api.h"

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/messages.h"

namespace orvyn::installsupport {

class BoxScript {
 public:
  using Step = std::function<void(HWND box)>;

  static constexpr const wchar_t* BOX_CLASS = L"WinComponent_MyMessageBox_H";

  // The system's own message boxes are of this class.
  static constexpr const wchar_t* SYSTEM_BOX_CLASS = L"#32770";

  BoxScript(std::wstring title, std::vector<Step> steps, const wchar_t* boxClass = BOX_CLASS)
      : m_title(std::move(title)), m_steps(std::move(steps)), m_boxClass(boxClass) {
    s_current = this;
    m_tick = ::SetTimer(nullptr, 0, 40, &BoxScript::OnTick);
    m_watchdog = ::SetTimer(nullptr, 0, 10'000, &BoxScript::OnWatchdog);
  }
  ~BoxScript() {
    ::KillTimer(nullptr, m_tick);
    if (m_watchdog != 0)
      ::KillTimer(nullptr, m_watchdog);
    s_current = nullptr;
  }
  BoxScript(const BoxScript&) = delete;
  BoxScript& operator=(const BoxScript&) = delete;

  bool Finished() const { return m_next == m_steps.size(); }

  // The box of this thread with that title, once it shows: another test program's boxes on the
  // same desktop are not this one's.
  static HWND FindBox(const std::wstring& title, const wchar_t* boxClass = BOX_CLASS) {
    BoxSearch search{title, boxClass, nullptr};
    ::EnumThreadWindows(::GetCurrentThreadId(), &BoxScript::OnThreadWindow,
                        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  // A key pressed in the box, made the active window first (other programs' windows share the
  // desktop), where this thread's keyboard focus is (the box itself when none of its windows has
  // it), with Shift held down or not.
  static void SendKey(HWND box, UINT key, bool shift = false) {
    ::SetForegroundWindow(box);
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    const BYTE shiftBefore = keys[VK_SHIFT];
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    ::SetKeyboardState(keys);
    HWND target = ::GetFocus();
    ::SendMessageW(target != nullptr ? target : box, platform::WM_KEYDOWN, key, 0);
    keys[VK_SHIFT] = shiftBefore;
    ::SetKeyboardState(keys);
  }

  // The box's buttons in the order they were placed, and its text.
  static std::vector<HWND> Buttons(HWND box) { return Children(box, L"Button"); }
  static HWND TextArea(HWND box) {
    std::vector<HWND> texts = Children(box, L"Static");
    return texts.empty() ? nullptr : texts.front();
  }
  static std::wstring Text(HWND window) {
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
  }
  // A child's rectangle in its parent's client coordinates.
  static RECT PlaceInParent(HWND child) {
    RECT rect{};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }

 private:
  struct BoxSearch {
    const std::wstring& title;
    const wchar_t* boxClass;
    HWND found;
  };
  static BOOL CALLBACK OnThreadWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<BoxSearch*>(data);
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    if (::lstrcmpW(name, search->boxClass) != 0 || !::IsWindowVisible(window) ||
        Text(window) != search->title)
      return TRUE;
    search->found = window;
    return FALSE;
  }

  struct ChildSearch {
    const wchar_t* className;
    std::vector<HWND> found;
  };
  static BOOL CALLBACK OnChild(HWND child, LPARAM data) {
    auto* search = reinterpret_cast<ChildSearch*>(data);
    wchar_t name[64] = {};
    ::GetClassNameW(child, name, 64);
    if (::lstrcmpiW(name, search->className) == 0)
      search->found.push_back(child);
    return TRUE;
  }

 public:
  // The box's child windows of a class, in the order they were placed.
  static std::vector<HWND> Children(HWND box, const wchar_t* className) {
    ChildSearch search{className, {}};
    ::EnumChildWindows(box, &BoxScript::OnChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

 private:
  static void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD) {
    BoxScript* script = s_current;
    if (script == nullptr || script->Finished())
      return;
    HWND box = FindBox(script->m_title, script->m_boxClass);
    if (box == nullptr)
      return;
    script->m_steps[script->m_next++](box);
  }
  static void CALLBACK OnWatchdog(HWND, UINT, UINT_PTR, DWORD) {
    BoxScript* script = s_current;
    if (script == nullptr)
      return;
    ::KillTimer(nullptr, script->m_watchdog);
    script->m_watchdog = 0;
    if (HWND box = FindBox(script->m_title, script->m_boxClass)) {
      if (script->m_boxClass == SYSTEM_BOX_CLASS)
        ::EndDialog(box, 0);
      else
        ::DestroyWindow(box);
    }
  }

  static inline BoxScript* s_current = nullptr;
  std::wstring m_title;
  std::vector<Step> m_steps;
  const wchar_t* m_boxClass;
  size_t m_next = 0;
  UINT_PTR m_tick = 0;
  UINT_PTR m_watchdog = 0;
};

}  // namespace orvyn::installsupport
