#include "launcher/skin/skin_button.h"

#include "launcher/skin/skin_drawing.h"
#include "platform/ui/native_window.h"

namespace orvyn::launcher {
namespace {

constexpr const char* BUTTON_CLASS = "BUTTON";
constexpr uint32_t BS_OWNERDRAW = 0x0000000Bu;

// The plain button class the skin buttons are made from; their own procedure replaces its one.
void EnsureButtonClass() {
  static const bool registered = [] {
    platform::WindowClass buttonClass;
    buttonClass.name = BUTTON_CLASS;
    buttonClass.procedure = platform::DefWindowProc;
    buttonClass.background = platform::NO_BACKGROUND;
    return platform::RegisterWindowClass(buttonClass);
  }();
  (void)registered;
}

}  // namespace

std::unique_ptr<SkinButton> SkinButton::Create(platform::WindowHandle parent) {
  EnsureButtonClass();
  std::unique_ptr<SkinButton> button(new SkinButton(parent));
  if (!button->CreateControlWindow(BUTTON_CLASS,
                                   platform::WS_CHILD | platform::WS_VISIBLE | BS_OWNERDRAW)) {
    return nullptr;
  }
  return button;
}

std::unique_ptr<SkinButton> SkinButton::CreateDetached(platform::WindowHandle parent) {
  return std::unique_ptr<SkinButton>(new SkinButton(parent));
}

void SkinButton::SetImages(platform::Image normal, platform::Image pressed, platform::Image hover,
                           platform::Image mask) {
  m_normalImage = std::move(normal);
  m_pressedImage = std::move(pressed);
  m_hoverImage = std::move(hover);
  m_maskImage = std::move(mask);
  Resize(m_maskImage->Width(), m_maskImage->Height());
  SetRegion(RegionFromMask(*m_maskImage));
}

const platform::Image* SkinButton::CurrentImage() const {
  const std::optional<platform::Image>& image =
      m_pressed ? m_pressedImage : (m_hot ? m_hoverImage : m_normalImage);
  return image ? &*image : nullptr;
}

void SkinButton::Paint(platform::WindowHandle window) {
  const platform::PaintScope paint(window);
  const platform::Image* image = CurrentImage();
  if (paint.context() == nullptr || image == nullptr)
    return;
  // The mask clears the button's pixels and the picture is laid into them: inside the mask's
  // shape that is the picture alone, outside it nothing is touched.
  CopyImageInto(paint.context(), *image, m_region);
}

platform::LResult SkinButton::WindowProc(platform::WindowHandle window, uint32_t message,
                                         platform::WParam wParam, platform::LParam lParam) {
  switch (message) {
    case platform::WM_SETFOCUS:
      m_hot = true;
      Invalidate();
      break;
    case platform::WM_KILLFOCUS:
      m_hot = false;
      Invalidate();
      break;
    case platform::WM_PAINT:
      Paint(window);
      return 0;
    case platform::WM_ERASEBKGND:
      return 1;
    case platform::WM_MOUSEMOVE:
      // The leave arrives by itself; remembering that it is awaited keeps the repaint to one.
      if (!m_tracking) {
        m_hot = true;
        Invalidate();
        m_tracking = true;
      }
      break;
    case platform::WM_LBUTTONDOWN:
      m_pressed = true;
      Invalidate();
      break;
    case platform::WM_LBUTTONUP:
      m_pressed = false;
      Invalidate();
      if (m_action)
        m_action->Execute();
      break;
    case platform::WM_MOUSELEAVE:
      m_hot = false;
      Invalidate();
      m_tracking = false;
      break;
    default:
      break;
  }
  return CallPreviousProc(window, message, wParam, lParam);
}

}  // namespace orvyn::launcher
