#pragma once
// The 'F' commands of a patch: add content to a game file, delete a file, remove an expansion's
// files, make a folder. Every path is joined onto the game folder through the containment helper.

#include <cstdint>
#include <memory>

#include "foundation/text/utf8_string.h"
#include "patch/engine/output_file_cache.h"
#include "patch/engine/zipatch_format.h"

namespace orvyn::patch {

using foundation::Utf8String;

// Where an add's plain bytes go when they are not written in place: to a writer thread.
class AddWriter {
 public:
  virtual ~AddWriter() = default;
  // Hands over the write of the bytes at the offset; keep holds them until it is made.
  virtual void PostWrite(foundation::Win32File& file, const uint8_t* bytes, uint64_t count,
                         uint64_t offset, std::shared_ptr<const void> keep,
                         const Utf8String& path) = 0;
  // Hands over the making of a small new file whole at the place, with the count bytes.
  virtual void PostFile(FilePlace place, const uint8_t* bytes, uint64_t count,
                        std::shared_ptr<const void> keep, const Utf8String& path) = 0;
  // Whether a write handed over and not yet made touches the path.
  virtual bool WritesTo(const Utf8String& path) const = 0;
  // Waits for the writes handed over; false when one failed.
  virtual bool WaitForWrites() = 0;
};

// The fewest plain bytes of an add that are handed to the writer; smaller adds are written in
// place, after the writes handed over before them, or, when they make a new file from its start,
// handed over to be made whole.
inline constexpr uint64_t WRITE_BEHIND_SMALLEST = 65536;

// RunFileOperation's answer when a write handed over earlier failed: the walk ends as that
// write's command would have, so this one pushes nothing.
inline constexpr int FILEOP_EARLIER_WRITE_FAILED = -1;

// Whether the command adds to the game file open in outputFile already.
bool AddsToOpenFile(const Utf8String& gameFolder, const ArpkCommand& command,
                    const OutputFileCache& outputFile);
// Whether the command may make a small file whole behind the walk: an add from the file's start.
// It looks at the writes before it itself, so they need not be waited for before it.
bool MayBeMadeWhole(const ArpkCommand& command, const OutputFileCache& outputFile);

// 0 or the code; the caller pushes it. The detail text names the path of a failure that has
// one. *deletedPath gets the full path of a deleted file. Adds write through the output file
// kept open in outputFile; every other operation closes it. An add whose content was decoded
// already takes those plain bytes (decoded, decodedLength, held by decodedKeep) instead of
// decoding it again. With a writer, an add whose plain bytes are all in memory hands its write
// over, and a small add from a file's start hands over the making of the file; the caller has
// waited for the writes before any command that does more than these and adds to the open file.
int RunFileOperation(const Utf8String& gameFolder, const ArpkCommand& command, int platformId,
                     OutputFileCache& outputFile, Utf8String* deletedPath,
                     const uint8_t* decoded = nullptr, uint64_t decodedLength = 0,
                     std::shared_ptr<const void> decodedKeep = nullptr,
                     AddWriter* writer = nullptr);

// Deletes every file of the expansion below gameFolder + '/' + relative (relative empty: the game
// folder itself), keeping version files and the four opening movies, without following a link
// anywhere below the game folder; stops at the first file that cannot be deleted. Returns 0 or 1.
uint32_t RemoveExpansionFiles(const Utf8String& gameFolder, const Utf8String& relative,
                              uint16_t expansionId, Utf8String* failedPath);

}  // namespace orvyn::patch
