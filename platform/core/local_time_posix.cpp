#include "platform/core/local_time.h"

#include <time.h>

namespace orvyn::platform {

bool ToLocalTime(int64_t secondsSince1970, std::tm& out) noexcept {
  const time_t when = static_cast<time_t>(secondsSince1970);
  std::tm local{};
  tzset();  // localtime_r alone may keep the zone it saw first
  if (localtime_r(&when, &local) == nullptr) {
    return false;
  }
  out = local;
  return true;
}

}  // namespace orvyn::platform
