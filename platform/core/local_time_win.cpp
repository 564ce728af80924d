#include "platform/core/local_time.h"

#include <time.h>

namespace orvyn::platform {

bool ToLocalTime(int64_t secondsSince1970, std::tm& out) noexcept {
  const __time64_t when = static_cast<__time64_t>(secondsSince1970);
  std::tm local{};
  _tzset();  // the runtime reads TZ only here
  if (_localtime64_s(&local, &when) != 0) {
    return false;
  }
  out = local;
  return true;
}

}  // namespace orvyn::platform
