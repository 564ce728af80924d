#pragma once
// The base of the box's windows and controls on Windows: an object bound to its native window
// through the window property "MYWND_CLASS", whose messages become virtual operations. A control
// of one of the system's classes is subclassed, so its messages reach its object too.
#include "platform/ui/win32_api.h"

namespace orvyn::installsupport::WinComponent {

inline constexpr const wchar_t* MYWND_PROPERTY = L"MYWND_CLASS";

// Ids of the controls made with a parent: 1,500 for the first in the process, then 4 more each.
int NextControlId();
// The instance every class is registered for and every window made with.
HINSTANCE BoxInstance();
void SetBoxInstance(HINSTANCE instance);

// The procedure of every class of the set and of every subclassed control.
LRESULT CALLBACK MyWndWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class MyWnd {
 public:
  MyWnd() = default;
  // A window still there when its object goes is destroyed with it.
  virtual ~MyWnd();
  MyWnd(const MyWnd&) = delete;
  MyWnd& operator=(const MyWnd&) = delete;

  virtual void OnCreate() {}
  virtual void OnPaint(HDC) {}
  // What a message does once the operations above have seen it: the subclassed control's own
  // procedure, or the default one.
  virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual void OnKeyDown(UINT key);
  // A key that a child control passes up with its id.
  virtual void OnChildKeyDown(int /*controlId*/, UINT /*key*/) {}
  virtual bool RegisterWindowClass();
  virtual const wchar_t* GetWindowClassName() const { return L""; }

  // Binds the window to this object; a window of another procedure is subclassed.
  void Attach(HWND window);
  // Undoes Attach; false when nothing was attached.
  bool Detach();

  HWND Window() const { return m_window; }
  MyWnd* Owner() const { return m_owner; }
  int ControlId() const { return m_controlId; }

  // The object bound to a window, or null.
  static MyWnd* FromWindow(HWND window);

 protected:
  friend LRESULT CALLBACK MyWndWindowProc(HWND, UINT, WPARAM, LPARAM);

  MyWnd* m_owner = nullptr;
  HWND m_window = nullptr;
  WNDPROC m_previousProc = nullptr;
  HWND m_parent = nullptr;
  RECT m_rect{};
  int m_controlId = 0;
  // Set: the window's painting goes through OnPaint; clear: its WindowProc paints.
  bool m_selfPaint = false;
};

}  // namespace orvyn::installsupport::WinComponent
