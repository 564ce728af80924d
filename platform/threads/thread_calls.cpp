/*
 * Shortens a thread name to the byte limit, stepping back so that no UTF-8 character is split.
 */
#include "platform/threads/thread_calls.h"

namespace orvyn::platform {

std::string CutThreadName(const std::string& name) {
  if (name.size() <= kMaxThreadNameBytes) {
    return name;
  }
  size_t cut = kMaxThreadNameBytes;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
    --cut;
  }
  return name.substr(0, cut);
}

}  // namespace orvyn::platform
