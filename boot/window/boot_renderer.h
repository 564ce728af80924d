#pragma once
// BootRenderer: what the boot window shows. First the status page, one centred line while the
// version is checked; then, while a boot patch downloads, the progress page: the title, the file,
// the bar, the sizes with the speed, and the time left. Painted through a back buffer. Inside the
// macOS wrapper the same texts are mirrored into its two native dialogs (absent here: every
// wrapper call does nothing).
//
// The boot thread sets texts (each label locks its own) and the bar's position (posted to the
// window); the page switches and painting belong to the window thread.
#include <array>
#include <atomic>
#include <memory>
#include <string>

#include "boot/core/boot_thread.h"
#include "platform/ui/messages.h"
#include "platform/wrapper/wrapper_entry_points.h"
#include "updater/status/double_buffer_surface.h"
#include "updater/status/progress_bar.h"
#include "updater/status/status_label.h"

namespace orvyn::boot {

class BootRenderer {
 public:
  static constexpr uint32_t WRAPPER_SHOW = 0x80000001u;
  static constexpr uint32_t WRAPPER_HIDE = 2;

  BootRenderer() = default;
  ~BootRenderer();
  BootRenderer(const BootRenderer&) = delete;
  BootRenderer& operator=(const BootRenderer&) = delete;

  // Keeps the window and, inside the wrapper, builds its status and progress dialogs.
  void Bind(platform::WindowHandle window, const std::string& title);
  void ShowStatusPage(bool show);
  void ShowProgressPage(bool show);
  void Paint(platform::PaintContext target);

  updater::StatusLabel& Label(BootLabel label) { return m_labels[Index(label)]; }
  updater::ProgressBar& Progress() { return m_progress; }
  // The text of a line, also into its wrapper item.
  void SetLabelText(BootLabel label, const std::u16string& text);
  void SetProgress(int32_t position);
  bool IsStatusPageShown() const { return m_statusShown.load(); }
  bool IsProgressPageShown() const { return m_progressShown.load(); }
  const updater::DoubleBufferSurface& BackBuffer() const { return m_backBuffer; }

 private:
  friend void DestroyBootRenderer();
  static size_t Index(BootLabel label) { return static_cast<size_t>(label); }

  platform::WindowHandle m_window = platform::NULL_WINDOW;
  std::array<updater::StatusLabel, 5> m_labels;
  std::array<platform::WrapperItem, 5> m_labelItems{};
  updater::ProgressBar m_progress;
  platform::WrapperItem m_progressItem = 0;
  updater::DoubleBufferSurface m_backBuffer;
  platform::WrapperItem m_statusDialog = 0;
  platform::WrapperItem m_progressDialog = 0;
  std::atomic<bool> m_statusShown{false};
  std::atomic<bool> m_progressShown{false};
};

// The process's renderer between WM_CREATE and WM_DESTROY.
BootRenderer* CreateBootRenderer();
void DestroyBootRenderer();
BootRenderer* GetBootRenderer();
// DestroyBootRenderer (declared above) destroys the wrapper dialogs, then the renderer.

}  // namespace orvyn::boot
