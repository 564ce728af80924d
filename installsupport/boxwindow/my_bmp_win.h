#pragma once
// A bitmap of the resources of a module, with its size.
#include "installsupport/boxwindow/my_wnd_win.h"

namespace orvyn::installsupport::WinComponent {

class MyBmp final : public MyWnd {
 public:
  MyBmp() = default;
  ~MyBmp() override;

  // The bitmap of that id in the module's resources in place of the one held; id 0 changes
  // nothing. A bitmap that cannot be loaded is reported (ReportComponentError) and leaves none.
  bool Load(int id, HINSTANCE instance);

  int Id() const { return m_id; }
  HBITMAP Handle() const { return m_bitmap; }
  int Width() const { return m_bitmap != nullptr ? m_info.bmWidth : 0; }
  int Height() const { return m_bitmap != nullptr ? m_info.bmHeight : 0; }

 private:
  void Delete();

  int m_id = 0;
  HBITMAP m_bitmap = nullptr;
  BITMAP m_info{};
};

}  // namespace orvyn::installsupport::WinComponent
