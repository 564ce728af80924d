#pragma once
// The base of the box's windows and controls on Windows: an object bound to its native window
// through the window property "MYWND_CLASS", whose messages become virtual operations. A control
// of one of the system's classes is subclassed, so its messages reach its object too.
#include "platform/ui/win32_api.h"

#include <cstdint>
#include <string_view>

#include "installsupport/wincomponent/message_box_controller.h"
#include "installsupport/wincomponent/my_obj.h"

namespace orvyn::installsupport::WinComponent {

inline constexpr const wchar_t* MYWND_PROPERTY = L"MYWND_CLASS";
inline constexpr const wchar_t* MYWND_CLASS_NAME = L"MYWND_CLASS";

// Ids of the controls made with a parent: 1,500 for the first in the process, then 4 more each.
int NextControlId();
// The instance every class is registered for and every window made with.
HINSTANCE BoxInstance();
void SetBoxInstance(HINSTANCE instance);

// The procedure of every class of the set, of every subclassed control, and of a dialog bound to
// an object.
LRESULT CALLBACK MyWndWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What a key means to the set: the system's virtual-key code turned into the keys it handles. A
// letter or digit key types its upper-case character, which access keys are matched against.
BoxKeyPress TranslateKey(UINT key);

class MyWnd : public MyObj {
 public:
  MyWnd() = default;
  // A window still there when its object goes is destroyed with it.
  ~MyWnd() override;

  virtual void OnCreate() {}
  virtual void OnLButtonDown() {}
  virtual void OnTimer() {}
  virtual void OnPaint(HDC) {}
  // Sets the colours a STATIC child is drawn with on its context.
  virtual void OnCtlColorStatic(HDC /*context*/, HWND /*control*/) {}
  // What a message does once the operations above have seen it: the subclassed control's own
  // procedure, nothing for a dialog, or the default procedure.
  virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  virtual void OnKeyDown(UINT key);
  virtual void OnDrawItem(const DRAWITEMSTRUCT&) {}
  virtual bool RegisterWindowClass();
  virtual const wchar_t* GetWindowClassName() const { return L""; }
  // A window of the class "MYWND_CLASS" with a title bar and frame, owned by parent when one is
  // given (the window then takes a control id). False when it could not be made.
  virtual bool Create(int x, int y, int width, int height, std::u16string_view title, HWND parent);
  virtual intptr_t ReservedHook(intptr_t, intptr_t, intptr_t, intptr_t) { return 0; }
  // A key that a child control passes up with its id.
  virtual void OnChildKeyDown(int /*controlId*/, UINT /*key*/) {}

  // Binds the window to this object; a window (or dialog) of another procedure is subclassed.
  void Attach(HWND window);
  // Undoes Attach; false when nothing was attached.
  bool Detach();

  HWND Window() const { return m_window; }
  MyWnd* Owner() const { return m_owner; }
  int ControlId() const { return m_controlId; }
  bool IsDialog() const { return m_dialog; }

  // The object bound to a window, or null.
  static MyWnd* FromWindow(HWND window);
  // Whether the window is a dialog: one with a dialog procedure.
  static bool HasDialogProcedure(HWND window);

 protected:
  friend LRESULT CALLBACK MyWndWindowProc(HWND, UINT, WPARAM, LPARAM);

  // A child of a system control class in the owner's window with the next control id, bound to
  // this object. False when it could not be made.
  bool CreateChildControl(const wchar_t* className, std::u16string_view text, DWORD style, int x,
                          int y, int width, int height, MyWnd& owner);
  // Unbinds and destroys the window now, before a derived object lets go of what it needs.
  void DestroyOwnWindow();
  // Registers a class of the library's own windows: drawn whole on a resize, with the arrow
  // cursor and the given background, its messages through this object. False when it is there
  // already.
  static bool RegisterBoxClass(const wchar_t* className, HBRUSH background);

  MyWnd* m_owner = nullptr;
  bool m_enabled = true;
  HWND m_window = nullptr;
  WNDPROC m_previousProc = nullptr;
  bool m_dialog = false;
  DWORD m_style = 0;
  HWND m_parent = nullptr;
  RECT m_rect{};
  int m_controlId = 0;
  // Set: the window's painting goes through OnPaint; clear: its WindowProc paints.
  bool m_selfPaint = false;
  // The class of the set this object registered for its window, given back once the class's last
  // window is gone: the library that holds its procedure may be unloaded.
  const wchar_t* m_registeredClass = nullptr;
};

}  // namespace orvyn::installsupport::WinComponent
