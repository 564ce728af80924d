#include "installsupport/wincomponent/message_box_layout.h"

#include <algorithm>

namespace orvyn::installsupport::WinComponent {
namespace {

// Where a window of `size` starts along one axis: centred on the owner, then kept within the
// work area (or off the negative side of the screen when the area is not known).
int Place(int ownerStart, int ownerSize, int size, int areaStart, int areaSize) {
  const int centred = ownerStart + (ownerSize - size) / 2;
  if (areaSize <= 0)
    return std::max(centred, 0);
  return std::max(std::min(centred, areaStart + areaSize - size), areaStart);
}

}  // namespace

MessageBoxLayout LayOutMessageBox(const TextMeasurer& measurer,
                                  const MessageBoxLayoutInput& input) {
  MessageBoxLayout layout;
  layout.buttonCount = std::clamp(input.buttonCount, 1, BOX_MAX_BUTTONS);
  layout.iconArea = input.iconShown ? BOX_ICON_AREA : 0;
  const int frameExtra = input.frame.Extra();
  const MeasuredText measured = measurer.MeasureText(input.message);

  int textWidth = MeasureWrappedText(measured, input.message, BOX_LINE_GAP).width;
  if (input.workArea.width > 0) {
    int widest = input.workArea.width * BOX_MAX_SCREEN_PERCENT / 100 - layout.iconArea - frameExtra;
    textWidth = std::min(textWidth, std::max(widest, 1));
  }
  const int contentWidth = std::max(textWidth + layout.iconArea, BOX_MIN_CONTENT_WIDTH);
  const int windowWidth = contentWidth + frameExtra;

  // The text box ends a margin before the window's right edge, also beside the icon, and the
  // text is wrapped at exactly that width, so its height is what will be drawn.
  const int textBoxWidth = windowWidth - 2 * BOX_MARGIN - layout.iconArea;
  layout.wrapped = BreakTextLines(measured, input.message, textBoxWidth, BOX_LINE_GAP);
  int textHeight = std::max(layout.wrapped.height, layout.iconArea);

  const int heightExtra = input.frame.cyCaption + BOX_MARGIN + input.frame.cyEdge +
                          input.frame.cyBorder + input.frame.cxDlgFrame + 2 * BOX_MARGIN +
                          BOX_BUTTON_HEIGHT;
  if (input.workArea.height > 0 && textHeight + heightExtra > input.workArea.height) {
    // What does not fit scrolls, beside a bar that takes its width (and a half margin before
    // it) from the lines.
    layout.scrolls = true;
    textHeight = std::max(input.workArea.height - heightExtra,
                          std::max(measured.lineHeight, layout.iconArea));
    const int lineWidth = textBoxWidth - input.scrollBarWidth - BOX_MARGIN / 2;
    layout.wrapped = BreakTextLines(measured, input.message, std::max(lineWidth, 1), BOX_LINE_GAP);
  }
  const int windowHeight = textHeight + heightExtra;

  const int firstButtonX =
      (contentWidth + frameExtra - layout.buttonCount * BOX_BUTTON_WIDTH - BOX_BUTTON_GAP) / 2;
  for (int i = 0; i < layout.buttonCount; ++i) {
    layout.buttons[i] = {firstButtonX + i * (BOX_BUTTON_WIDTH + BOX_BUTTON_GAP),
                         textHeight + BOX_MARGIN + BOX_TEXT_BUTTON_GAP, BOX_BUTTON_WIDTH,
                         BOX_BUTTON_HEIGHT};
  }

  const BoxRect& owner = input.owner;
  const BoxRect& area = input.workArea;
  layout.window = {Place(owner.x, owner.width, windowWidth, area.x, area.width),
                   Place(owner.y, owner.height, windowHeight, area.y, area.height), windowWidth,
                   windowHeight};
  layout.text = {BOX_MARGIN + layout.iconArea, BOX_MARGIN, textBoxWidth, textHeight};
  return layout;
}

}  // namespace orvyn::installsupport::WinComponent
