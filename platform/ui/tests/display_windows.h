#pragma once
// The windows of the display tests: the launcher's kind of window (borderless, shaped by its
// skin, painted from a back buffer, with a label and a progress bar over it) and what the screen
// must show of it; the updater's kind (a title bar with a close button).
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/ui/back_buffer.h"
#include "platform/ui/image.h"
#include "platform/ui/image_region.h"
#include "platform/ui/native_window.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/send_message.h"
#include "platform/ui/text_drawing.h"
#include "platform/ui/window.h"

namespace orvyn::platform::testing {

// Tests that need the display, skipped where none can be opened.
class NativeWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!InitializeUi()) {
      GTEST_SKIP() << "no display";
    }
  }
};

inline constexpr int kSkinLeft = 100;
inline constexpr int kSkinTop = 100;

struct SkinWindowState {
  std::optional<Image> skin = Image::FromResource("PNG", 141);
  BackBuffer buffer;
  int paints = 0;
};

inline SkinWindowState& TheSkinWindow() {
  static SkinWindowState state;
  return state;
}

inline LResult SkinWindowProcedure(WindowHandle w, uint32_t m, WParam wp, LParam lp) {
  if (m != WM_PAINT) {
    return DefWindowProc(w, m, wp, lp);
  }
  SkinWindowState& state = TheSkinWindow();
  PaintScope paint(w);
  PaintContext back =
      state.buffer.Prepare(state.skin->Width(), state.skin->Height(), RGB(255, 255, 255));
  DrawImage(back, *state.skin, 0, 0);
  TextStyle label;
  label.colour = RGB(255, 255, 255);
  label.backgroundMode = TRANSPARENT;
  TextOut(back, 30, 8, u"Launcher Ver. 1.0", label);
  state.buffer.Present(paint.context());
  ++state.paints;
  return 0;
}

struct SkinWindow {
  WindowHandle window = NULL_WINDOW;
  WindowHandle progress = NULL_WINDOW;  // half full
};

// Hidden, at (kSkinLeft, kSkinTop); none when a step failed.
inline std::optional<SkinWindow> MakeSkinWindow() {
  const std::optional<Image>& skin = TheSkinWindow().skin;
  if (!skin || !RegisterWindowClass({"TestSkinWindow", SkinWindowProcedure, NO_BACKGROUND}) ||
      !InitCommonControls()) {
    return std::nullopt;
  }
  WindowCreation creation;
  creation.className = "TestSkinWindow";
  creation.title = "Skin";
  creation.style = WS_POPUP;
  creation.x = kSkinLeft;
  creation.y = kSkinTop;
  creation.width = skin->Width();
  creation.height = skin->Height();
  SkinWindow made;
  made.window = CreateWindow(creation);
  if (made.window == NULL_WINDOW || !SetWindowRegion(made.window, RegionFromAlpha(*skin))) {
    return std::nullopt;
  }
  WindowCreation bar;
  bar.className = PROGRESS_CLASS;
  bar.style = WS_CHILD | WS_VISIBLE | PBS_SMOOTH;
  bar.x = 10;
  bar.y = 86;
  bar.width = 140;
  bar.height = 10;
  bar.parent = made.window;
  made.progress = CreateWindow(bar);
  if (made.progress == NULL_WINDOW || SendMessage(made.progress, PBM_SETPOS, 50, 0) != 0 ||
      SendMessage(made.progress, PBM_GETPOS, 0, 0) != 50) {
    return std::nullopt;
  }
  return made;
}

// Places on the window (from its top-left corner) and whether they show the colour there.
struct ShownPixel {
  int x;
  int y;
  ColorRef colour;
  bool shown;
  const char* what;
};

inline constexpr ColorRef kSkinBody = RGB(204, 25, 25);
inline constexpr ColorRef kSkinTitle = RGB(25, 25, 127);
inline constexpr ShownPixel kSkinWindowPixels[] = {
    {20, 40, kSkinBody, true, "the body"},
    {3, 0, kSkinTitle, true, "the title strip beside the cut corner"},
    {156, 0, kSkinTitle, true, "the title strip beside the other cut corner"},
    // Cut away by the shape: the desktop shows there.
    {0, 0, kSkinTitle, false, "a cut corner"},
    {159, 1, kSkinTitle, false, "the other cut corner"},
    {80, 65, kSkinBody, false, "the hole"},
    {30, 91, RGB(6, 176, 37), true, "the bar's filled half"},
    {130, 91, RGB(230, 230, 230), true, "the bar's empty half"},
};

inline bool NearColour(ColorRef a, ColorRef b) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >=
        12) {
      return false;
    }
  }
  return true;
}

// How often the updater's kind of window got WM_CLOSE.
inline int& CaptionWindowCloses() {
  static int closes = 0;
  return closes;
}

// Shown, 640 x 148 inside its frame; NULL_WINDOW when it could not be made.
inline WindowHandle MakeCaptionWindow() {
  if (!RegisterWindowClass(
          {"TestCaptionWindow", [](WindowHandle w, uint32_t m, WParam wp, LParam lp) -> LResult {
             CaptionWindowCloses() += m == WM_CLOSE;
             return DefWindowProc(w, m, wp, lp);
           }})) {
    return NULL_WINDOW;
  }
  WindowCreation creation;
  creation.className = "TestCaptionWindow";
  creation.title = "Updater";
  creation.style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;
  creation.width = 640;
  creation.height = 148;
  return CreateWindow(creation);
}

}  // namespace orvyn::platform::testing
