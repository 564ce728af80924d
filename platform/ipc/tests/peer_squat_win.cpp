/*
 * Reports by its exit code that there is no folder to squat in here.
 */
#include "platform/ipc/tests/peer_squat.h"

int Squat(const std::string&, size_t, size_t) {
  return 2;
}
