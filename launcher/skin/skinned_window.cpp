/*
 * Builds the main window around the skin picture, which sets its size, place and shape, and paints
 * it. Creation goes from picture to window to shape, then to the icon and the frame buttons, and
 * stores its results last. Painting needs both the window and the skin, so it reports false before
 * creation has succeeded and again after the release. The frame buttons live in one shared
 * instance, which this code creates, paints and destroys.
 */
#include "launcher/skin/skinned_window.h"

#include "launcher/skin/skin_drawing.h"
#include "launcher/skin/skin_resources.h"
#include "platform/ui/image_region.h"
#include "platform/ui/native_window.h"
#include "platform/ui/window.h"

namespace orvyn::launcher {
platform::Rect SkinnedWindow::CentredPlacement(int screenWidth, int screenHeight, int width,
                                               int height) {
  // A 1024 x 604 skin on a 1920 x 1080 screen gives x = 448 and y = 238, so the rectangle is {448,
  // 238, 1472, 842}.
  const int x = (screenWidth - width) / 2;
  const int y = (screenHeight - height) / 2;
  return {x, y, x + width, y + height};
}

bool SkinnedWindow::Create(const std::string& className, const std::string& title,
                           FrameButtonSet::LabelTextSource labelText) {
  std::optional<platform::Image> skin =
      platform::Image::FromResource(SKIN_RESOURCE_TYPE, SKIN_BITMAP);
  if (!skin)
    return false;
  const platform::Rect place = CentredPlacement(
      platform::GetScreenWidth(), platform::GetScreenHeight(), skin->Width(), skin->Height());

  platform::WindowCreation creation;
  creation.className = className;
  creation.title = title;
  creation.style = platform::WS_POPUP | platform::WS_SYSMENU;
  creation.x = place.left;
  creation.y = place.top;
  creation.width = place.Width();
  creation.height = place.Height();
  const platform::WindowHandle window = platform::CreateWindow(creation);
  if (window == platform::NULL_WINDOW)
    return false;

  const platform::Region shape = platform::RegionFromAlpha(*skin);
  // A wholly transparent skin gives an empty shape and counts as a failure; the window already
  // exists by now and has to be destroyed here.
  if (shape.empty() || !platform::SetWindowRegion(window, shape)) {
    platform::DestroyWindow(window);
    return false;
  }
  // The icon is optional: without its picture creation carries on.
  if (auto icon = platform::Image::FromResource(SKIN_RESOURCE_TYPE, LAUNCHER_ICON))
    SetWindowIcon(window, *icon);
  FrameButtonSet::Instance().Create(window, std::move(labelText));
  m_skin = std::move(skin);
  m_hwnd = window;
  return true;
}

bool SkinnedWindow::Paint() const {
  platform::Rect area;
  if (m_hwnd == platform::NULL_WINDOW || !m_skin || !platform::GetClientRect(m_hwnd, &area))
    return false;
  const platform::PaintScope paint(m_hwnd);
  if (paint.context() == nullptr)
    return false;
  CopyImageInto(paint.context(), *m_skin, {{0, 0, area.Width(), area.Height()}});
  // The label comes after the skin, whose copy replaces the pixels beneath it and would wipe the
  // label out.
  FrameButtonSet::Instance().Paint(paint.context());
  return true;
}

void SkinnedWindow::Release() {
  m_skin.reset();
  FrameButtonSet::Destroy();
}

}  // namespace orvyn::launcher
