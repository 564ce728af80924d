#pragma once
// The page's setTimeout: actions run later on the thread that made the timers, from its message
// loop, through a message-only window of their own.
#include <cstdint>
#include <functional>
#include <map>

struct HWND__;

namespace orvyn::launcher {

class PageTimers {
 public:
  PageTimers();
  ~PageTimers();
  PageTimers(const PageTimers&) = delete;
  PageTimers& operator=(const PageTimers&) = delete;

  void After(uint32_t delayMs, std::function<void()> action);
  // Drops every action not yet run.
  void Clear();

  // The window's procedure hands its timers here.
  void Fire(uintptr_t id);

 private:
  HWND__* m_window = nullptr;
  uintptr_t m_lastId = 0;
  std::map<uintptr_t, std::function<void()>> m_actions;
};

}  // namespace orvyn::launcher
