#include "installsupport/wincomponent/message_box_layout.h"

#include <algorithm>

namespace orvyn::installsupport::WinComponent {

MessageBoxLayout LayOutMessageBox(const TextMeasurer& measurer,
                                  const MessageBoxLayoutInput& input) {
  MessageBoxLayout layout;
  layout.buttonCount = std::clamp(input.buttonCount, 1, BOX_MAX_BUTTONS);
  layout.iconArea = input.iconShown ? BOX_ICON_AREA : 0;
  const int frameExtra = input.frame.Extra();

  int textWidth = MeasureWrappedText(measurer, input.message, BOX_LINE_GAP).width;
  if (input.screenWidth > 0) {
    int widest = input.screenWidth * BOX_MAX_SCREEN_PERCENT / 100 - layout.iconArea - frameExtra;
    textWidth = std::min(textWidth, std::max(widest, 1));
  }
  const int contentWidth = std::max(textWidth + layout.iconArea, BOX_MIN_CONTENT_WIDTH);
  const int windowWidth = contentWidth + frameExtra;

  // The text box ends a margin before the window's right edge, also beside the icon, and the
  // text is wrapped at exactly that width, so its height is what will be drawn.
  const int textBoxWidth = windowWidth - 2 * BOX_MARGIN - layout.iconArea;
  layout.wrapped = BreakTextLines(measurer, input.message, textBoxWidth, BOX_LINE_GAP);
  const int textHeight = std::max(layout.wrapped.height, layout.iconArea);

  const int windowHeight = textHeight + input.frame.cyCaption + BOX_MARGIN + input.frame.cyEdge +
                           input.frame.cyBorder + input.frame.cxDlgFrame + 2 * BOX_MARGIN +
                           BOX_BUTTON_HEIGHT;

  const int firstButtonX =
      (contentWidth + frameExtra - layout.buttonCount * BOX_BUTTON_WIDTH - BOX_BUTTON_GAP) / 2;
  for (int i = 0; i < layout.buttonCount; ++i) {
    layout.buttons[i] = {firstButtonX + i * (BOX_BUTTON_WIDTH + BOX_BUTTON_GAP),
                         textHeight + BOX_MARGIN + BOX_TEXT_BUTTON_GAP, BOX_BUTTON_WIDTH,
                         BOX_BUTTON_HEIGHT};
  }

  int x = input.owner.x + (input.owner.width - windowWidth) / 2;
  int y = input.owner.y + (input.owner.height - windowHeight) / 2;
  layout.window = {std::max(x, 0), std::max(y, 0), windowWidth, windowHeight};
  layout.text = {BOX_MARGIN + layout.iconArea, BOX_MARGIN, textBoxWidth, textHeight};
  return layout;
}

}  // namespace orvyn::installsupport::WinComponent
