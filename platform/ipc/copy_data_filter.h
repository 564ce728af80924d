#pragma once
// Where the system filters window messages by integrity level (Windows from Vista on), WM_COPYDATA
// from a program of lower integrity never reaches a window of a higher one: an elevated updater
// would not hear the launcher that started it, nor the launcher a caller below it. The holder lets
// WM_COPYDATA through this process's filter while it lives (a system without the filter has
// nothing to change) and takes it out again when it goes. Linux has no such filter.
namespace orvyn::platform {

class CopyDataFilterOpening {
 public:
  CopyDataFilterOpening();
  ~CopyDataFilterOpening();
  CopyDataFilterOpening(const CopyDataFilterOpening&) = delete;
  CopyDataFilterOpening& operator=(const CopyDataFilterOpening&) = delete;

  // Whether the filter was changed (and is changed back at the end).
  bool IsApplied() const { return m_module != nullptr; }

 private:
  void* m_module = nullptr;                   // user32, held while the change stands
  [[maybe_unused]] void* m_change = nullptr;  // its ChangeWindowMessageFilter (Windows)
};

}  // namespace orvyn::platform
