/*
 * Keeps the updater window's single view and paints its two text rows through a back buffer, so
 * that they reach the window in one copy. The view has to be created, attached and shown before
 * Paint draws anything.
 */
#include "updater/app/updater_view.h"

#include "platform/ui/native_window.h"

namespace orvyn::updater {
namespace {

std::unique_ptr<UpdaterView> g_view;

}  // namespace

// A second call deletes the earlier view, and references to it or its rows end with it.
UpdaterView& UpdaterView::Create() {
  g_view = std::make_unique<UpdaterView>();
  return *g_view;
}

UpdaterView* UpdaterView::Instance() {
  return g_view.get();
}

void DestroyUpdaterView() {
  if (g_view) {
    g_view->FirstRow().Destroy();
    g_view->SecondRow().Destroy();
  }
  g_view.reset();
}

void UpdaterView::Attach(platform::WindowHandle window) {
  m_window = window;
}

void UpdaterView::Show(bool show) {
  m_progress.Show(show);
  m_visible.store(show);
}

platform::PaintContext UpdaterView::EnsureBackBuffer(platform::PaintContext paint,
                                                     platform::WindowHandle window) {
  platform::Rect client;
  if (!platform::GetClientRect(window, &client))
    client = {0, 0, DoubleBufferSurface::FALLBACK_WIDTH, DoubleBufferSurface::FALLBACK_HEIGHT};
  return m_backBuffer.Begin(paint, client.Width(), client.Height());
}

void UpdaterView::Paint(platform::PaintContext paint) {
  // A hidden view or a null context leaves the window as it is.
  if (!m_visible.load() || !paint)
    return;
  platform::PaintContext back = EnsureBackBuffer(paint, m_window);
  if (!back)
    return;
  m_firstRow.Draw(back);
  m_secondRow.Draw(back);
  m_backBuffer.CopyTo(paint);
}

}  // namespace orvyn::updater
