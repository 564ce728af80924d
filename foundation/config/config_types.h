#pragma once
// The small value types shared by every part of the configuration framework.
#include <cstdint>

namespace orvyn::foundation {

enum ConfigEntryType : int32_t {
  CONFIG_ENTRY_EMPTY = 0,    // slot without a name; skipped by the reader and the writer
  CONFIG_ENTRY_SECTION = 1,  // bracketed header line such as "<Version>"; no value
  CONFIG_ENTRY_UINT = 2,
  CONFIG_ENTRY_FLOAT = 3,
  CONFIG_ENTRY_STRING = 4,
};

// What ConfigEntry::SetUint does with a value outside [minimum, maximum]. Any value not listed
// here behaves as RANGE_RESET.
enum RangePolicy : int32_t {
  RANGE_KEEP = 0,
  RANGE_RESET = 1,
  RANGE_WRAP = 2,
  RANGE_CLAMP = 3,
};

// Results of the store, of loading and saving, and the state of a ConfigFile.
enum ConfigResult : int32_t {
  CONFIG_RESULT_NONE = 0,          // never loaded
  CONFIG_RESULT_INVALID_TEXT = 2,  // read, but not valid UTF-8
  CONFIG_RESULT_OK = 3,
  CONFIG_RESULT_IO_ERROR = 4,  // missing, unreadable, too large, or not written completely
  CONFIG_RESULT_NO_MEMORY = 6,
  CONFIG_RESULT_BUSY = 7,
};

inline constexpr uint32_t kUintMax = 4294967295u;

}  // namespace orvyn::foundation
