#include "patch/engine/engine_sleeper.h"

#include <atomic>

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_util.h"

namespace orvyn::patch {
namespace {
std::atomic<platform::Sleeper*> g_sleeper{nullptr};
}

platform::Sleeper& EngineSleeper() {
  platform::Sleeper* sleeper = g_sleeper.load();
  return sleeper != nullptr ? *sleeper : platform::DefaultSystemSleeper();
}

void SetEngineSleeper(platform::Sleeper* sleeper) { g_sleeper.store(sleeper); }

bool DeleteWithRetries(const foundation::Utf8String& path, bool clearReadOnly, int retries,
                       uint32_t intervalMs) {
  for (int attempt = 0;; ++attempt) {
    if (foundation::FileUtil::Delete(path, clearReadOnly, 0, 0)) return true;
    if (attempt >= retries || foundation::ErrorCodeStack::Last() == foundation::ERR_FILE_MISSING) return false;
    EngineSleeper().SleepMs(intervalMs);
  }
}

}  // namespace orvyn::patch
