#pragma once
// Message-only windows with a procedure given in place, for the tests of this folder.
#include <atomic>
#include <string>

#include "platform/ui/window.h"

namespace orvyn::platform::testing {

inline WindowHandle MakeWindow(WindowProcedure procedure) {
  static std::atomic<int> serial{0};
  const std::string name = "TestClass" + std::to_string(serial.fetch_add(1));
  if (!RegisterWindowClass({name, std::move(procedure)})) {
    return NULL_WINDOW;
  }
  WindowCreation creation;
  creation.className = name;
  creation.parent = HWND_MESSAGE;
  return CreateWindow(creation);
}

inline WindowHandle MakeDefaultWindow() {
  return MakeWindow(DefWindowProc);
}

}  // namespace orvyn::platform::testing
