#pragma once
// The 'F' commands of a patch: add content to a game file, delete a file, remove an expansion's
// files, make a folder. Every path is joined onto the game folder through the containment helper.

#include <cstdint>

#include "foundation/text/utf8_string.h"
#include "patch/engine/zipatch_format.h"

namespace orvyn::patch {

using foundation::Utf8String;

// 0 or the code; the caller pushes it. The detail text names the path of a failure that has
// one. *deletedPath gets the full path of a deleted file.
int RunFileOperation(const Utf8String& gameFolder, const ArpkCommand& command, int platformId,
                     Utf8String* deletedPath);

// The output file kept open between adds to the same file is per thread: one applier walks on
// each install thread. Closed here, at every non-add operation, every data-block clear and at the
// end of every walk.
void CloseOutputFile();
// How often an output file was opened on this thread (tests).
uint64_t OutputFileOpenCount();

// Deletes every file of the expansion below the folder (keeping version files and the four
// opening movies); stops at the first file that cannot be deleted. Returns 0 or 1.
uint32_t RemoveExpansionFiles(const Utf8String& folder, uint16_t expansionId,
                              Utf8String* failedPath);

}  // namespace orvyn::patch
