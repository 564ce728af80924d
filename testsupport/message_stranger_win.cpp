/*
 * Builds the helper's argument list, with the window and message numbers in decimal and the values
 * in hexadecimal: message 1024 with the values 0 and 255 becomes "1024:0,ff".
 */
#include "testsupport/message_stranger.h"

#include <cstdio>
#include <random>

namespace orvyn::testsupport {

std::vector<std::string> MessageStrangerCommand(uint32_t window,
                                                const std::vector<StrangerSends>& sends) {
  std::vector<std::string> argv = {ORVYN_MESSAGE_STRANGER, std::to_string(window)};
  for (const StrangerSends& send : sends) {
    std::string item = std::to_string(send.message) + ":";
    for (size_t i = 0; i < send.values.size(); ++i)
      item += (i == 0 ? "" : ",") + StrangerNumber(send.values[i]);
    argv.push_back(item);
  }
  return argv;
}

uint64_t RandomUserAddress() {
  std::random_device seed;
  std::mt19937_64 random((static_cast<uint64_t>(seed()) << 32) | seed());
  // The low four bits end as 8, so the address is never a multiple of 16, and the bit 0x10000
  // keeps it at 64 KiB or above.
  return (random() & 0x00007FFFFFFFFFF0ULL) | 0x10000ULL | 0x8ULL;
}

std::string StrangerNumber(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace orvyn::testsupport
