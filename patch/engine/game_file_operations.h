#pragma once
// The 'F' commands of a patch: add content to a game file, delete a file, remove an expansion's
// files, make a folder. Every path is joined onto the game folder through the containment helper.

#include <cstdint>

#include "foundation/text/utf8_string.h"
#include "patch/engine/output_file_cache.h"
#include "patch/engine/zipatch_format.h"

namespace orvyn::patch {

using foundation::Utf8String;

// 0 or the code; the caller pushes it. The detail text names the path of a failure that has
// one. *deletedPath gets the full path of a deleted file. Adds write through the output file
// kept open in outputFile; every other operation closes it. An add whose content was decoded
// already takes those plain bytes (decoded, decodedLength) instead of decoding it again.
int RunFileOperation(const Utf8String& gameFolder, const ArpkCommand& command, int platformId,
                     OutputFileCache& outputFile, Utf8String* deletedPath,
                     const uint8_t* decoded = nullptr, uint64_t decodedLength = 0);

// Deletes every file of the expansion below the folder (keeping version files and the four
// opening movies); stops at the first file that cannot be deleted. Returns 0 or 1.
uint32_t RemoveExpansionFiles(const Utf8String& folder, uint16_t expansionId,
                              Utf8String* failedPath);

}  // namespace orvyn::patch
