#include "installsupport/boxwindow/my_wnd_win.h"

#include "platform/ui/messages.h"

namespace orvyn::installsupport::WinComponent {
namespace ui = orvyn::platform;
namespace {

int g_nextControlId = 1500;
HINSTANCE g_instance = nullptr;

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

MyWnd::~MyWnd() {
  HWND window = m_window;
  Detach();
  if (window != nullptr && ::IsWindow(window))
    ::DestroyWindow(window);
}

MyWnd* MyWnd::FromWindow(HWND window) {
  return window != nullptr ? static_cast<MyWnd*>(::GetPropW(window, MYWND_PROPERTY)) : nullptr;
}

void MyWnd::Attach(HWND window) {
  m_window = window;
  ::SetPropW(window, MYWND_PROPERTY, this);
  const auto procedure = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(window, GWLP_WNDPROC));
  if (procedure != &MyWndWindowProc) {
    m_previousProc = procedure;
    ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MyWndWindowProc));
  }
}

bool MyWnd::Detach() {
  if (m_window == nullptr)
    return false;
  if (m_previousProc != nullptr)
    ::SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
  ::RemovePropW(m_window, MYWND_PROPERTY);
  m_previousProc = nullptr;
  m_window = nullptr;
  return true;
}

LRESULT MyWnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_previousProc != nullptr)
    return ::CallWindowProcW(m_previousProc, window, message, wParam, lParam);
  return ::DefWindowProcW(window, message, wParam, lParam);
}

void MyWnd::OnKeyDown(UINT) {}

bool MyWnd::RegisterWindowClass() {
  WNDCLASSW windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = &MyWndWindowProc;
  windowClass.hInstance = BoxInstance();
  windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = L"MYWND_CLASS";
  return ::RegisterClassW(&windowClass) != 0;
}

LRESULT CALLBACK MyWndWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MyWnd* object = MyWnd::FromWindow(window);
  if (object == nullptr) {
    // A message before the creation ones (the size limits, say) finds no object yet.
    if (message == WM_NCCREATE || message == ui::WM_CREATE)
      object = static_cast<MyWnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    if (object == nullptr)
      return ::DefWindowProcW(window, message, wParam, lParam);
    object->Attach(window);
  }

  switch (message) {
    case ui::WM_CREATE:
      object->OnCreate();
      break;
    case ui::WM_PAINT:
      if (!object->m_selfPaint)
        return object->WindowProc(window, message, wParam, lParam);
      {
        PAINTSTRUCT paint{};
        HDC context = ::BeginPaint(window, &paint);
        object->OnPaint(context);
        ::EndPaint(window, &paint);
      }
      break;
    case ui::WM_KEYDOWN:
      object->OnKeyDown(static_cast<UINT>(wParam));
      break;
    default:
      break;
  }
  // The key handlers may have ended the window: it is looked up again.
  if (MyWnd::FromWindow(window) != object)
    return ::DefWindowProcW(window, message, wParam, lParam);
  const LRESULT result = object->WindowProc(window, message, wParam, lParam);
  if (message == ui::WM_DESTROY)
    object->Detach();
  return result;
}

}  // namespace orvyn::installsupport::WinComponent
