#include "platform/dialogs/screen_dialogs.h"

namespace orvyn::platform::detail {

const char PATH_SEPARATORS[] = "\\/";

bool RunOnScreenThread(const std::function<void()>& work) {
  // The system shows a box or a picker on any thread, modal for its owner window.
  work();
  return true;
}

}  // namespace orvyn::platform::detail
