/*
 * Keeps the boot window's labels, bar and two page flags, and paints the shown page's labels into
 * a back buffer that is then copied to the window. A text or position set here goes to the
 * window's own control and to the matching wrapper item, whose handle Bind stored. One static
 * pointer holds the renderer: CreateBootRenderer fills it, Bind must follow before painting so
 * that the window is known, and DestroyBootRenderer empties it.
 */
#include "boot/window/boot_renderer.h"

#include "platform/ui/native_window.h"

namespace orvyn::boot {
namespace {

constexpr int32_t WRAPPER_TEXT_HEADING = 0;
constexpr int32_t WRAPPER_TEXT_LINE = 1;
constexpr int WRAPPER_MARGIN = 40;

std::unique_ptr<BootRenderer>& Instance() {
  static std::unique_ptr<BootRenderer> renderer;
  return renderer;
}

}  // namespace

BootRenderer::~BootRenderer() {
  for (updater::StatusLabel& label : m_labels)
    label.Destroy();
  m_backBuffer.Release();
}

void BootRenderer::Bind(platform::WindowHandle window, const std::string& title) {
  m_window = window;
  platform::WrapperEntryPoints& wrapper = platform::CurrentWrapper();
  // Outside the wrapper all dialog and item handles keep their initial 0.
  if (wrapper.IsTransgaming() == 0)
    return;
  platform::Rect client;
  if (!platform::GetClientRect(window, &client))
    client = {0, 0, updater::DoubleBufferSurface::FALLBACK_WIDTH, 0};
  // A client area 640 wide gives dialogs 600 wide.
  const int width = client.Width() - WRAPPER_MARGIN;

  m_statusDialog = wrapper.TGDlgCreate(width, 0, 0);
  if (m_statusDialog == 0)
    return;
  wrapper.TGDlgAddTextA(m_statusDialog, WRAPPER_TEXT_HEADING, title, 0);
  wrapper.TGDlgAddBreak(m_statusDialog, 0);
  wrapper.TGDlgAddBreak(m_statusDialog, 0);
  m_labelItems[Index(BootLabel::Status)] =
      wrapper.TGDlgAddTextA(m_statusDialog, WRAPPER_TEXT_LINE, std::string(), 0);
  wrapper.TGDlgAddBreak(m_statusDialog, 0);
  wrapper.TGDlgAddBreak(m_statusDialog, 0);

  m_progressDialog = wrapper.TGDlgCreate(width, 0, 0);
  if (m_progressDialog == 0)
    return;
  wrapper.TGDlgAddTextA(m_progressDialog, WRAPPER_TEXT_HEADING, title, 0);
  for (BootLabel label : {BootLabel::Title, BootLabel::File, BootLabel::Time}) {
    m_labelItems[Index(label)] =
        wrapper.TGDlgAddTextA(m_progressDialog, WRAPPER_TEXT_LINE, std::string(), 0);
  }
  m_progressItem = wrapper.TGDlgAddProgressBar(m_progressDialog, 0, 0);
  m_labelItems[Index(BootLabel::Size)] =
      wrapper.TGDlgAddTextA(m_progressDialog, WRAPPER_TEXT_LINE, std::string(), 0);
}

void BootRenderer::SetLabelText(BootLabel label, const std::u16string& text) {
  m_labels[Index(label)].SetText(text);
  platform::CurrentWrapper().TGDlgUpdateTextW(m_labelItems[Index(label)], text, 0);
}

void BootRenderer::SetProgress(int32_t position) {
  m_progress.SetPosition(position);
  const int32_t minimum = m_progress.Minimum();
  const int32_t maximum = m_progress.Maximum();
  // Equal ends would make the division below divide by zero; the wrapper's bar is then left as it
  // was.
  if (maximum != minimum) {
    platform::CurrentWrapper().TGDlgSetProgressBarValue(
        m_progressItem, (maximum - minimum) * (position - minimum) / (maximum - minimum));
  }
}

void BootRenderer::ShowStatusPage(bool show) {
  m_statusShown.store(show);
  platform::CurrentWrapper().TGDlgDisplay(m_statusDialog, show ? WRAPPER_SHOW : WRAPPER_HIDE);
}

void BootRenderer::ShowProgressPage(bool show) {
  m_progress.Show(show);
  platform::CurrentWrapper().TGDlgSetItemVisibility(m_progressItem, show ? 1 : 0);
  m_progressShown.store(show);
  platform::CurrentWrapper().TGDlgDisplay(m_progressDialog, show ? WRAPPER_SHOW : WRAPPER_HIDE);
}

void BootRenderer::Paint(platform::PaintContext target) {
  if (target == nullptr)
    return;
  platform::Rect client;
  if (!platform::GetClientRect(m_window, &client)) {
    client = {0, 0, updater::DoubleBufferSurface::FALLBACK_WIDTH,
              updater::DoubleBufferSurface::FALLBACK_HEIGHT};
  }
  platform::PaintContext back = m_backBuffer.Begin(target, client.Width(), client.Height());
  if (back == nullptr)
    return;
  platform::WrapperEntryPoints& wrapper = platform::CurrentWrapper();
  // The flags are atomic and read afresh for each paint, so a switched page appears with the next
  // repaint. The progress bar is not drawn here, as it was created on the window by itself.
  if (m_statusShown.load()) {
    wrapper.TGDlgProcess(m_statusDialog, 0);
    Label(BootLabel::Status).Draw(back);
  }
  if (m_progressShown.load()) {
    wrapper.TGDlgProcess(m_progressDialog, 0);
    for (BootLabel label : {BootLabel::Title, BootLabel::File, BootLabel::Time, BootLabel::Size})
      Label(label).Draw(back);
  }
  m_backBuffer.CopyTo(target);
}

// The pointer is borrowed: it ends with DestroyBootRenderer or with the next call here, which
// replaces the old renderer.
BootRenderer* CreateBootRenderer() {
  Instance() = std::make_unique<BootRenderer>();
  return Instance().get();
}

BootRenderer* GetBootRenderer() {
  return Instance().get();
}

// The renderer's destructor does not touch the wrapper dialogs, so their handles have to be used
// before the reset. A second call finds no renderer and does nothing.
void DestroyBootRenderer() {
  std::unique_ptr<BootRenderer>& renderer = Instance();
  if (!renderer)
    return;
  platform::CurrentWrapper().TGDlgDestroy(renderer->m_progressDialog);
  platform::CurrentWrapper().TGDlgDestroy(renderer->m_statusDialog);
  renderer.reset();
}

}  // namespace orvyn::boot
