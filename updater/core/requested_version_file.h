#pragma once
// The version write a caller asks of the updater: the version file of the base game or of one
// expansion in the install the updater serves.

#include <cstdint>
#include <string>

namespace orvyn::updater {

enum VersionWriteOutcome : int32_t {
  VERSION_WRITE_DONE = 0,
  VERSION_WRITE_REFUSED = 2,  // not a version file of this install, or not a version text
  VERSION_WRITE_OPEN_FAILED = 3,
  VERSION_WRITE_SHORT = 5,
};

inline constexpr uint32_t MAX_EXPANSION_NUMBER = 255;
inline constexpr size_t MAX_VERSION_FILE_PATH = 1023;

// Writes the version text as the whole content of folder + "/orvyngame.ver" (expansion 0) or
// folder + "/arcpack/exN/exN.ver", creating missing folders, through a temporary file renamed over
// the target. Only for the install's own target folder, an expansion number up to 255 and a
// non-empty version text of [0-9A-Za-z._-] that fits the version field.
int32_t WriteRequestedVersionFile(uint32_t expansion, const std::string& folder,
                                  const std::string& version, const std::string& targetFolder);

// Whether the text may be written as a version: 1 to 31 characters of [0-9A-Za-z._-].
bool IsVersionText(const std::string& version);

}  // namespace orvyn::updater
