#include "platform/system/locale.h"

#include <windows.h>

namespace orvyn::platform {

uint16_t GetUserDefaultLangId() {
  return ::GetUserDefaultLangID();
}

// The answer is an LCID whose low word is the language id; the sort id above it is 0 for the
// default sort order, and callers take the low word.
uint16_t GetSystemDefaultLcid() {
  return static_cast<uint16_t>(::GetSystemDefaultLCID() & 0xFFFF);
}

}  // namespace orvyn::platform
