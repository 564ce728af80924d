// What drives the dialog the same way on each system's screen.
#include <atomic>
#include <chrono>
#include <thread>

#include "configbackup/app/tests/screen_dialog.h"
#include "platform/ui/send_message.h"

namespace orvyn::configbackup::testing {

// Arms the key, then runs the loop on the calling thread while a helper thread keeps the 20-second
// bound and can end the loop by posting IDOK.
int32_t ScreenDialog::RunPressingEscapeIn(int32_t controlId) {
  PressEscapeOnceRunning(controlId);
  const OwnerWindow window = Window();
  std::atomic<bool> ended{false};
  std::thread bound([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ended && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!ended)
      platform::PostMessage(window, platform::WM_COMMAND, IDOK, 0);
  });
  const int32_t result = RunLoop();
  // Must come before the join: the helper looks every 20 ms and would otherwise sit out its 20
  // seconds.
  ended = true;
  bound.join();
  return result;
}

}  // namespace orvyn::configbackup::testing
