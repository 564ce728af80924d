/*
 * Reports by its exit code that the flood does not exist here.
 */
#include "platform/ipc/tests/peer_flood.h"

int Flood(size_t, const std::string&) {
  return 2;
}
