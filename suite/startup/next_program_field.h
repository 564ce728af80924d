#pragma once
// The program the updater starts after its install, whose folder is the one it installs into (its
// NextExe argument), in UTF-8. The updater refuses a longer one than its field holds; its callers
// refuse a folder that would need one before anything is downloaded for the updater to install.
#include <cstddef>
#include <string_view>

namespace orvyn::suite {

// Bytes with the terminator.
inline constexpr size_t NEXT_PROGRAM_FIELD = 260;

inline bool FitsNextProgramField(std::string_view utf8) {
  return utf8.size() < NEXT_PROGRAM_FIELD;
}

}  // namespace orvyn::suite
