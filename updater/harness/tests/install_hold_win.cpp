#include "updater/harness/tests/install_hold.h"

namespace orvyn::updater::harness {

bool HoldTheInstallWhile(platform::ProcessId updater, const std::string& name,
                         const std::function<void()>& start, const std::function<void()>& step) {
  (void)updater;
  (void)name;
  start();
  step();
  return true;
}

}  // namespace orvyn::updater::harness
