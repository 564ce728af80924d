#pragma once
// Where the message box and its parts go: all integer arithmetic on the message's measured size,
// the icon, the button count and the frame the window is drawn with.
#include <array>
#include <string_view>

#include "installsupport/wincomponent/text_measurer.h"
#include "installsupport/wincomponent/wrapped_text.h"

namespace orvyn::installsupport::WinComponent {

inline constexpr int BOX_MARGIN = 10;
inline constexpr int BOX_ICON_AREA = 64;
inline constexpr int BOX_ICON_POSITION = 16;
inline constexpr int BOX_ICON_SIZE = 32;
inline constexpr int BOX_BUTTON_WIDTH = 100;
inline constexpr int BOX_BUTTON_HEIGHT = 26;
inline constexpr int BOX_BUTTON_GAP = 5;
inline constexpr int BOX_TEXT_BUTTON_GAP = 10;
inline constexpr int BOX_MIN_CONTENT_WIDTH = 250;
inline constexpr int BOX_LINE_GAP = 1;
inline constexpr int BOX_MAX_BUTTONS = 3;
// The box never grows wider than this share of the screen; longer lines wrap. It never grows
// taller than the work area: the text then scrolls.
inline constexpr int BOX_MAX_SCREEN_PERCENT = 60;

struct BoxRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const BoxRect&) const = default;
};

// The frame's parts that the layout adds to the content (edge, border, dialog frame, caption).
struct FrameMetrics {
  int cyEdge = 0;
  int cyBorder = 0;
  int cxDlgFrame = 0;
  int cyCaption = 0;
  int Extra() const { return cyEdge + cyBorder + cxDlgFrame + cyCaption; }
};

struct MessageBoxLayoutInput {
  std::u16string_view message;
  bool iconShown = false;
  int buttonCount = 1;
  FrameMetrics frame;
  BoxRect owner;     // screen coordinates of the window the box is centred on
  BoxRect workArea;  // of the screen the box is on; a width or height of 0 caps nothing that way
  int scrollBarWidth = 0;  // what a scroll bar beside the text takes from it
};

struct MessageBoxLayout {
  BoxRect window;  // screen coordinates, frame included
  BoxRect text;    // window coordinates: the part of the text in view
  // All of the text; when it is taller than the work area allows, it scrolls within `text`,
  // wrapped at the width the scroll bar leaves.
  WrappedText wrapped;
  bool scrolls = false;
  std::array<BoxRect, BOX_MAX_BUTTONS> buttons{};
  int buttonCount = 0;
  int iconArea = 0;
};

// buttonCount is kept within 1-3. The message is measured once.
MessageBoxLayout LayOutMessageBox(const TextMeasurer& measurer, const MessageBoxLayoutInput& input);

}  // namespace orvyn::installsupport::WinComponent
