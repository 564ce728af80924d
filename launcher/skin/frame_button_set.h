#pragma once
// The title strip's controls: the emblem, the minimise and close buttons and the version label.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "launcher/skin/skin_button.h"
#include "platform/ui/messages.h"
#include "platform/ui/paint_context.h"

namespace orvyn::launcher {

// Where the controls sit in the window.
inline constexpr int FRAME_BUTTON_Y = 5;
inline constexpr int EMBLEM_BUTTON_X = 8;
inline constexpr int MINIMISE_BUTTON_X = 972;
inline constexpr int CLOSE_BUTTON_X = 996;
inline constexpr int TITLE_LABEL_X = 30;
inline constexpr int TITLE_LABEL_Y = 8;
inline constexpr size_t TITLE_LABEL_CHARS = 256;  // with the terminator

class FrameButtonSet {
 public:
  // The label's text in the current message language (the product line with the version).
  using LabelTextSource = std::function<std::u16string()>;

  // The set, made empty when there is none.
  static FrameButtonSet& Instance();
  static void Destroy();

  // The three buttons on the parent and the label; false when a button's window or pictures
  // could not be made (the others are still made).
  bool Create(platform::WindowHandle parent, LabelTextSource labelText);
  // The label again, in the language of now, and the whole parent repainted.
  void Refresh();
  void Paint(platform::PaintContext cr) const;

  const std::u16string& LabelText() const { return m_labelText; }
  // emblem, minimise, close (those that were made).
  const std::vector<std::unique_ptr<SkinButton>>& Buttons() const { return m_buttons; }

 private:
  void SetUpLabel();

  platform::WindowHandle m_parent = platform::NULL_WINDOW;
  LabelTextSource m_labelSource;
  std::u16string m_labelText;
  std::vector<std::unique_ptr<SkinButton>> m_buttons;
};

}  // namespace orvyn::launcher
