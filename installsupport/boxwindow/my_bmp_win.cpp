/*
 * Loads a resource bitmap and owns its GDI handle, freeing it on replacement and destruction.
 */
#include "installsupport/boxwindow/my_bmp_win.h"

#include <cstdint>

#include "installsupport/boxwindow/component_error.h"

namespace orvyn::installsupport::WinComponent {

MyBmp::~MyBmp() {
  Delete();
}

void MyBmp::Delete() {
  if (m_bitmap != nullptr)
    ::DeleteObject(m_bitmap);
  m_bitmap = nullptr;
  m_info = {};
}

bool MyBmp::Load(int id, HINSTANCE instance) {
  if (id == 0)
    return false;
  Delete();
  // Kept even when loading fails, so Id() then names the bitmap asked for while Handle() is null.
  m_id = id;
  m_bitmap = ::LoadBitmapW(instance, MAKEINTRESOURCEW(static_cast<uintptr_t>(id)));
  if (m_bitmap == nullptr)
    return ReportComponentError(::GetLastError());
  ::GetObjectW(m_bitmap, sizeof m_info, &m_info);
  return true;
}

}  // namespace orvyn::installsupport::WinComponent
