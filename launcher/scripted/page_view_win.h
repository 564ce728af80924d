#pragma once
// The stand-in page area: a child of the browser's host window, over the whole of it, that says
// what the scripted page shows now.
#include "launcher/scripted/scripted_page.h"

struct HWND__;

namespace orvyn::launcher {

class PageViewWindow {
 public:
  explicit PageViewWindow(HWND__* hostWindow);
  ~PageViewWindow();
  PageViewWindow(const PageViewWindow&) = delete;
  PageViewWindow& operator=(const PageViewWindow&) = delete;

  void Show(const PageView& view);
  // The window's procedure paints from here.
  const std::u16string& Text() const { return m_text; }

 private:
  HWND__* m_window = nullptr;
  std::u16string m_text;
};

}  // namespace orvyn::launcher
