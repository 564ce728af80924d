#include "platform/ui/display_failure.h"

#include <string>

#include "platform/ui/win32_api.h"

namespace orvyn::platform {
namespace {

std::string WithError(const std::string& what) {
  return what + " (error " + std::to_string(::GetLastError()) + ")";
}

}  // namespace

DisplayFailure DescribeDisplayFailure() {
  HWINSTA station = ::GetProcessWindowStation();
  if (station == nullptr) {
    return {WithError("the process has no window station"), false};
  }
  USEROBJECTFLAGS flags{};
  if (::GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr) != FALSE &&
      (flags.dwFlags & WSF_VISIBLE) == 0) {
    // A service's: nothing it shows ever reaches a screen.
    return {"the process's window station has no display", false};
  }
  // Locked, or switched to another desktop: it answers again once the user is back.
  HDESK input = ::OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS);
  if (input == nullptr) {
    return {WithError("the input desktop cannot be opened"), true};
  }
  ::CloseDesktop(input);
  HDC screen = ::GetDC(nullptr);
  if (screen == nullptr) {
    return {WithError("the screen cannot be drawn on"), true};
  }
  ::ReleaseDC(nullptr, screen);
  return {"the desktop answers now", true};
}

}  // namespace orvyn::platform
