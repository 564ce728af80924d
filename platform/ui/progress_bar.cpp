/*
 * The window procedure keeps one heap-allocated ProgressState per window and answers the bar's
 * messages from it. The pointer lives in the window's user data: WM_CREATE stores it there, and
 * WM_DESTROY frees it and clears the slot. Changing the range, position or a colour only stores
 * the value and invalidates the window; WM_PAINT later turns range and position into a share from
 * 0 to 1 for the drawing call. InitCommonControls has to register the class before such a window
 * can be created.
 */
#include "platform/ui/progress_bar.h"

#include <algorithm>

#include "platform/ui/native_window.h"
#include "platform/ui/progress_bar_paint.h"
#include "platform/ui/window.h"

namespace orvyn::platform {
namespace {

struct ProgressState {
  int minimum = 0;
  int maximum = 100;
  int position = 0;
  ColorRef bar = RGB(6, 176, 37);
  ColorRef background = RGB(230, 230, 230);
};

void Paint(WindowHandle window, const ProgressState& state) {
  PaintScope paint(window);
  Rect client;
  if (paint.context() == nullptr || !GetClientRect(window, &client)) {
    return;
  }
  // An empty or reversed range draws no bar, which keeps out a division by zero and a std::clamp
  // with its bounds swapped. Positions are stored as sent and limited only here: with range 0 to
  // 200, position 50 gives 0.25 and 300 gives 1.
  const int span = state.maximum - state.minimum;
  const double filled =
      span <= 0 ? 0.0
                : static_cast<double>(std::clamp(state.position, state.minimum, state.maximum) -
                                      state.minimum) /
                      span;
  detail::PaintProgressBar(paint.context(), client, filled, state.bar, state.background);
}

LResult ProgressProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam) {
  auto* state = reinterpret_cast<ProgressState*>(GetWindowUserData(window));
  switch (message) {
    case WM_CREATE:
      SetWindowUserData(window, reinterpret_cast<intptr_t>(new ProgressState));
      return 0;
    case WM_DESTROY:
      delete state;
      SetWindowUserData(window, 0);
      return 0;
    default:
      break;
  }
  // No state exists before WM_CREATE or after WM_DESTROY, so messages arriving then get the
  // default handling.
  if (state == nullptr) {
    return DefWindowProc(window, message, wParam, lParam);
  }
  switch (message) {
    case WM_PAINT:
      Paint(window, *state);
      return 0;
    case PBM_SETRANGE: {
      // The old range is answered packed like lParam: the initial 0 and 100 give 0x640000.
      const LResult previous = (state->minimum & 0xFFFF) | ((state->maximum & 0xFFFF) << 16);
      state->minimum = static_cast<int>(lParam & 0xFFFF);
      state->maximum = static_cast<int>((lParam >> 16) & 0xFFFF);
      InvalidateRect(window, nullptr);
      return previous;
    }
    case PBM_SETPOS: {
      const LResult previous = state->position;
      state->position = static_cast<int>(wParam);
      InvalidateRect(window, nullptr);
      return previous;
    }
    case PBM_GETPOS:
      return state->position;
    case PBM_SETBARCOLOR:
    case CCM_SETBKCOLOR: {
      ColorRef& slot = message == PBM_SETBARCOLOR ? state->bar : state->background;
      const LResult previous = slot;
      slot = static_cast<ColorRef>(lParam);
      InvalidateRect(window, nullptr);
      return previous;
    }
    case PBM_SETMARQUEE:
      return 1;
    default:
      return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

bool InitCommonControls() {
  // The static runs the registration once even when threads race here, and a failure is remembered
  // rather than tried again.
  static const bool registered =
      RegisterWindowClass({PROGRESS_CLASS, ProgressProcedure, NO_BACKGROUND});
  return registered;
}

}  // namespace orvyn::platform
