/*
 * Hands out the sleeper that was set last, or the system one while none is set.
 */
#include "patch/engine/engine_sleeper.h"

#include <atomic>

namespace orvyn::patch {
namespace {
std::atomic<platform::Sleeper*> g_sleeper{nullptr};
}

platform::Sleeper& EngineSleeper() {
  // Loaded once, so the null test and the dereference see the same pointer.
  platform::Sleeper* sleeper = g_sleeper.load();
  return sleeper != nullptr ? *sleeper : platform::DefaultSystemSleeper();
}

void SetEngineSleeper(platform::Sleeper* sleeper) { g_sleeper.store(sleeper); }

}  // namespace orvyn::patch
