/*
 * Ties a native window to a C++ object and routes the window's messages to that object's methods.
 * Attach stores the object as a window property and puts MyWndWindowProc in place of the window's
 * own procedure; Detach undoes both. MyWndWindowProc looks the object up, calls the handler that
 * fits the message, then passes the message on to WindowProc, which by default goes to the
 * replaced procedure or the system's. Windows made from a class that already uses MyWndWindowProc
 * are bound by their creation message or by an explicit Attach.
 */
#include "installsupport/boxwindow/my_wnd_win.h"

#include <string>

#include "platform/ui/messages.h"

namespace orvyn::installsupport::WinComponent {
namespace ui = orvyn::platform;
namespace {

int g_nextControlId = 1500;
// Set it before the first class is registered and keep it: classes are registered and unregistered
// under this instance, so a change in between would miss them.
HINSTANCE g_instance = nullptr;

// The slot of the window's own procedure: the dialog procedure for a dialog.
int ProcedureSlot(bool dialog) {
  return dialog ? DWLP_DLGPROC : GWLP_WNDPROC;
}

}  // namespace

int NextControlId() {
  int id = g_nextControlId;
  g_nextControlId += 4;
  return id;
}

HINSTANCE BoxInstance() {
  return g_instance;
}

void SetBoxInstance(HINSTANCE instance) {
  g_instance = instance;
}

BoxKeyPress TranslateKey(UINT key) {
  BoxKeyPress press;
  // The top bit of the state means the key is down, which makes the value negative.
  press.shift = ::GetKeyState(VK_SHIFT) < 0;
  switch (key) {
    case VK_RETURN:
      press.key = BoxKey::Return;
      break;
    case VK_TAB:
      press.key = BoxKey::Tab;
      break;
    case VK_LEFT:
      press.key = BoxKey::Left;
      break;
    case VK_UP:
      press.key = BoxKey::Up;
      break;
    case VK_RIGHT:
      press.key = BoxKey::Right;
      break;
    case VK_DOWN:
      press.key = BoxKey::Down;
      break;
    default:
      // Virtual key codes of letters and digits equal their ASCII capitals and digits, so the Y
      // key gives 'Y' with or without Shift. The number pad's digits have other codes and give no
      // character.
      if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        press.character = key;
      break;
  }
  return press;
}

MyWnd::~MyWnd() {
  DestroyOwnWindow();
}

// Detaching comes first, so the messages sent during destruction no longer reach this object,
// whose derived part may already be gone when the destructor calls this. A repeated call finds
// nothing left to do.
void MyWnd::DestroyOwnWindow() {
  HWND window = m_window;
  Detach();
  if (window != nullptr && ::IsWindow(window))
    ::DestroyWindow(window);
  // Refused while other windows of the class remain.
  if (m_registeredClass != nullptr)
    ::UnregisterClassW(m_registeredClass, BoxInstance());
  m_registeredClass = nullptr;
}

MyWnd* MyWnd::FromWindow(HWND window) {
  return window != nullptr ? static_cast<MyWnd*>(::GetPropW(window, MYWND_PROPERTY)) : nullptr;
}

bool MyWnd::HasDialogProcedure(HWND window) {
  // The dialog procedure lives in the window's extra bytes, which only a dialog has room for: in
  // another window the same place may hold anything.
  if (::GetClassLongPtrW(window, GCL_CBWNDEXTRA) < DLGWINDOWEXTRA)
    return false;
  return ::GetWindowLongPtrW(window, DWLP_DLGPROC) != 0;
}

// The property is set before the procedure is replaced, so the first message that comes through
// MyWndWindowProc finds its object. If that procedure is already in place, m_previousProc stays as
// it is; storing it would make WindowProc call back into itself without end.
void MyWnd::Attach(HWND window) {
  m_window = window;
  m_dialog = HasDialogProcedure(window);
  ::SetPropW(window, MYWND_PROPERTY, this);
  const int slot = ProcedureSlot(m_dialog);
  const auto procedure = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(window, slot));
  if (procedure != &MyWndWindowProc) {
    m_previousProc = procedure;
    ::SetWindowLongPtrW(window, slot, reinterpret_cast<LONG_PTR>(&MyWndWindowProc));
  }
}

// Returns false when no window is bound. The window itself lives on, with its former procedure
// back.
bool MyWnd::Detach() {
  if (m_window == nullptr)
    return false;
  if (m_previousProc != nullptr)
    ::SetWindowLongPtrW(m_window, ProcedureSlot(m_dialog),
                        reinterpret_cast<LONG_PTR>(m_previousProc));
  ::RemovePropW(m_window, MYWND_PROPERTY);
  m_previousProc = nullptr;
  m_window = nullptr;
  return true;
}

LRESULT MyWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_previousProc != nullptr)
    return ::CallWindowProcW(m_previousProc, window, message, wParam, lParam);
  // For a dialog procedure 0 means not handled, and the dialog manager does the default work
  // itself.
  if (m_dialog)
    return 0;
  return ::DefWindowProcW(window, message, wParam, lParam);
}

void MyWnd::OnKeyDown(UINT) {}

bool MyWnd::RegisterBoxClass(const wchar_t* className, HBRUSH background) {
  WNDCLASSW windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = &MyWndWindowProc;
  windowClass.hInstance = BoxInstance();
  windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = background;
  windowClass.lpszClassName = className;
  // Also false when the class is already registered.
  return ::RegisterClassW(&windowClass) != 0;
}

bool MyWnd::RegisterWindowClass() {
  // The class takes a system colour as its index plus one, so that index 0 is not mistaken for no
  // brush.
  return RegisterBoxClass(MYWND_CLASS_NAME, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
}

bool MyWnd::Create(int x, int y, int width, int height, std::u16string_view title, HWND parent) {
  m_rect = {x, y, x + width, y + height};
  m_parent = parent;
  if (parent != nullptr)
    m_controlId = NextControlId();
  m_style = WS_OVERLAPPED | ui::WS_CAPTION | ui::WS_SYSMENU | WS_THICKFRAME | ui::WS_MINIMIZEBOX |
            WS_MAXIMIZEBOX;
  // The class may be there already: then this registration fails and the window takes it as is.
  MyWnd::RegisterWindowClass();
  // The call above names MyWnd so that an override in a derived class cannot register another
  // class instead. The name is kept before the window is made, so cleanup covers a failed creation
  // too.
  m_registeredClass = MYWND_CLASS_NAME;
  const std::wstring caption(title.begin(), title.end());
  HWND window = ::CreateWindowExW(0, MYWND_CLASS_NAME, caption.c_str(), m_style, x, y, width,
                                  height, parent, nullptr, BoxInstance(), nullptr);
  if (window == nullptr)
    return false;
  // Made without its object as the creation's parameter: bound here, so that its messages from
  // now on reach the object.
  Attach(window);
  return true;
}

bool MyWnd::CreateChildControl(const wchar_t* className, std::u16string_view text, DWORD style,
                               int x, int y, int width, int height, MyWnd& owner) {
  m_owner = &owner;
  m_rect = {x, y, x + width, y + height};
  m_parent = owner.Window();
  m_controlId = NextControlId();
  m_style = style;
  const std::wstring label(text.begin(), text.end());
  // For a child window the menu argument carries the control id, which returns in the low word of
  // WM_COMMAND's wParam.
  HWND control = ::CreateWindowExW(
      0, className, label.c_str(), style, x, y, width, height, m_parent,
      reinterpret_cast<HMENU>(static_cast<intptr_t>(m_controlId)), BoxInstance(), nullptr);
  if (control == nullptr)
    return false;
  Attach(control);
  // WM_CREATE was sent before the object was attached, so OnCreate is called by hand.
  OnCreate();
  return true;
}

LRESULT CALLBACK MyWndWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MyWnd* object = MyWnd::FromWindow(window);
  if (object == nullptr) {
    // A message before the creation ones (the size limits, say) finds no object yet.
    if (message == WM_NCCREATE || message == ui::WM_CREATE)
      object = static_cast<MyWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    else if (message == WM_INITDIALOG)
      object = reinterpret_cast<MyWnd*>(lParam);
    // Still no object: the message gets its default treatment, which for a dialog procedure is to
    // return 0.
    if (object == nullptr)
      return MyWnd::HasDialogProcedure(window) ? 0
                                               : ::DefWindowProcW(window, message, wParam, lParam);
    // From here on FromWindow finds the object, so later messages skip this block.
    object->Attach(window);
  }

  switch (message) {
    case ui::WM_CREATE:
      object->OnCreate();
      break;
    case ui::WM_PAINT:
      // Without m_selfPaint the painting is left to WindowProc. A BeginPaint here would mark the
      // area as drawn and leave a system control nothing to paint.
      if (!object->m_selfPaint)
        return object->WindowProc(window, message, wParam, lParam);
      {
        PAINTSTRUCT paint{};
        HDC context = ::BeginPaint(window, &paint);
        object->OnPaint(context);
        ::EndPaint(window, &paint);
      }
      break;
    case ui::WM_DRAWITEM:
      object->OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      break;
    case ui::WM_KEYDOWN:
      object->OnKeyDown(static_cast<UINT>(wParam));
      break;
    case ui::WM_TIMER:
      object->OnTimer();
      break;
    case ui::WM_LBUTTONDOWN:
      object->OnLButtonDown();
      break;
    case WM_CTLCOLORSTATIC:
      object->OnCtlColorStatic(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
      break;
    default:
      break;
  }
  // The handlers may have ended the window: it is looked up again.
  if (MyWnd::FromWindow(window) != object)
    return ::DefWindowProcW(window, message, wParam, lParam);
  const LRESULT result = object->WindowProc(window, message, wParam, lParam);
  // Detached after WindowProc has run, since that still needs m_previousProc; the messages that
  // follow WM_DESTROY find no object.
  if (message == ui::WM_DESTROY)
    object->Detach();
  return result;
}

}  // namespace orvyn::installsupport::WinComponent
