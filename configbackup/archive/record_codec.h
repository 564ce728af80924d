#pragma once
// The zlib streams of the archive's records: a settings file deflated into the archive at its
// current position, and a record inflated from the archive into a sink.

#include <cstdint>
#include <functional>
#include <string>

#include "configbackup/archive/archive_cursor.h"
#include "configbackup/archive/backup_file_system.h"

namespace orvyn::configbackup {

struct DeflateResult {
  enum class Outcome {
    Stored,             // 'written' compressed bytes follow
    SourceUnavailable,  // the file is missing or could not be opened; nothing was written
    Failed,             // a read of the source, a write to the archive or zlib failed
  };
  Outcome outcome = Outcome::Failed;
  uint64_t written = 0;
};

// Compresses the file (default level, 4,096-byte buffers) and writes the stream to the archive.
// A file larger than MAX_INFLATED_FILE_SIZE fails rather than give an archive no restore takes.
DeflateResult DeflateFileToArchive(BackupFileSystem& fs, BackupFile& archive,
                                   const std::string& sourcePath);

enum class InflateStatus {
  Ok,
  Corrupt,     // not one whole zlib stream of exactly the record's length, or too large
  ReadError,   // the archive could not be read
  SinkFailed,  // the sink refused the output
};

// 0 or an errno value.
using InflateSink = std::function<int(const uint8_t* data, size_t size)>;

// Inflates the record of 'length' bytes at the cursor into the sink, at most 'maxOutput' bytes.
// On Ok the cursor stands just after the record; otherwise anywhere inside it.
InflateStatus InflateRecord(ArchiveCursor& cursor, uint32_t length, const InflateSink& sink,
                            uint64_t maxOutput);

}  // namespace orvyn::configbackup
