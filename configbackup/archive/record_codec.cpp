/*
 * Streams data between files and zlib through fixed-size buffers, so memory use does not grow with
 * the size of a settings file or record. Deflating pulls pieces from the source and writes to the
 * archive whenever the output buffer fills or the stream ends. Inflating pulls at most the
 * record's length from the cursor and passes each piece to the sink at once. Both directions cap
 * the uncompressed size, and either can fail after part of the output has gone out, so the caller
 * has to discard what was delivered.
 */
#include "configbackup/archive/record_codec.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "configbackup/archive/archive_format.h"

namespace orvyn::configbackup {
namespace {

// Ties zlib's compressor state to a scope, so each early return in DeflateFileToArchive frees it.
// Copying is barred because zlib's internal state points back to this very z_stream. Callers must
// check Ready() first, as initialisation can fail.
class DeflateStream {
 public:
  DeflateStream() { m_ready = deflateInit(&m_stream, Z_DEFAULT_COMPRESSION) == Z_OK; }
  ~DeflateStream() {
    if (m_ready)
      deflateEnd(&m_stream);
  }
  DeflateStream(const DeflateStream&) = delete;
  DeflateStream& operator=(const DeflateStream&) = delete;
  bool Ready() const { return m_ready; }
  z_stream& Stream() { return m_stream; }

 private:
  // Zeroed before the constructor body runs: null allocator fields make zlib use its own defaults,
  // and avail_in of 0 makes the first loop pass fetch input.
  z_stream m_stream{};
  bool m_ready = false;
};

// The same ownership for decompression. inflateInit also looks at the input fields, so they must
// be zeroed beforehand.
class InflateStream {
 public:
  InflateStream() { m_ready = inflateInit(&m_stream) == Z_OK; }
  ~InflateStream() {
    if (m_ready)
      inflateEnd(&m_stream);
  }
  InflateStream(const InflateStream&) = delete;
  InflateStream& operator=(const InflateStream&) = delete;
  bool Ready() const { return m_ready; }
  z_stream& Stream() { return m_stream; }

 private:
  z_stream m_stream{};
  bool m_ready = false;
};

// Running past the end is a fault of the data, so it counts as corruption; other cursor failures
// count as failed reads.
InflateStatus InflateStatusOf(CursorStatus status) {
  return status == CursorStatus::PastEnd ? InflateStatus::Corrupt : InflateStatus::ReadError;
}

}  // namespace

DeflateResult DeflateFileToArchive(BackupFileSystem& fs, BackupFile& archive,
                                   const std::string& sourcePath) {
  using Outcome = DeflateResult::Outcome;
  // Starts as Failed, so the plain returns below report failure, with 'written' telling how many
  // bytes already reached the archive.
  DeflateResult result;
  // Only plain files are read: a pipe or device under a settings name would block or never end.
  EntryInfo info;
  if (fs.GetInfo(sourcePath, info) != 0 || info.type != EntryType::File)
    return DeflateResult{Outcome::SourceUnavailable, 0};
  std::unique_ptr<BackupFile> source;
  if (fs.Open(sourcePath, OpenMode::ReadExisting, source) != 0)
    return DeflateResult{Outcome::SourceUnavailable, 0};

  DeflateStream deflater;
  if (!deflater.Ready())
    return result;
  z_stream& stream = deflater.Stream();
  std::vector<uint8_t> input(ZLIB_BUFFER_SIZE);
  std::vector<uint8_t> output(ZLIB_BUFFER_SIZE);
  int flush = Z_NO_FLUSH;
  uint64_t totalRead = 0;
  stream.next_out = output.data();
  stream.avail_out = static_cast<uInt>(output.size());
  for (;;) {
    // New input is fetched only when zlib has used up the last piece, and never after the end was
    // seen. With 4,096-byte buffers, a 10,000-byte file arrives as 4,096, 4,096 and 1,808, the
    // last one setting Z_FINISH; a file of exactly 4,096 bytes needs a second, empty read to get
    // there.
    if (stream.avail_in == 0 && flush != Z_FINISH) {
      size_t got = 0;
      if (source->Read(input.data(), input.size(), got) != 0)
        return result;
      totalRead += got;
      // Checked on the bytes actually read, not on the size from GetInfo, because the file can
      // grow while it is being read.
      if (totalRead > MAX_INFLATED_FILE_SIZE)
        return result;
      // A piece shorter than the buffer, also an empty one, is the end of the file.
      if (got < input.size())
        flush = Z_FINISH;
      stream.next_in = input.data();
      stream.avail_in = static_cast<uInt>(got);
    }
    const int status = deflate(&stream, flush);
    const size_t pending = output.size() - stream.avail_out;
    // Output is held back until the buffer is full or the stream is complete, which keeps archive
    // writes few. Emptying a full buffer also gives the next deflate call room to go on.
    if (status == Z_STREAM_END || pending == output.size()) {
      if (pending > 0 && archive.Write(output.data(), pending) != 0)
        return result;
      result.written += pending;
      stream.next_out = output.data();
      stream.avail_out = static_cast<uInt>(output.size());
      if (status == Z_STREAM_END) {
        result.outcome = Outcome::Stored;
        return result;
      }
    } else if (status != Z_OK && (status != Z_BUF_ERROR || flush == Z_FINISH)) {
      // Finishing with room to write always makes progress; anything else is zlib's failure.
      return result;
    }
  }
}

InflateStatus InflateRecord(ArchiveCursor& cursor, uint32_t length, const InflateSink& sink,
                            uint64_t maxOutput) {
  // A length that reaches beyond the archive is rejected before any zlib state is set up or data
  // read.
  if (length > cursor.Remaining())
    return InflateStatus::Corrupt;
  InflateStream inflater;
  if (!inflater.Ready())
    return InflateStatus::ReadError;
  z_stream& stream = inflater.Stream();
  std::vector<uint8_t> output(ZLIB_BUFFER_SIZE);
  uint64_t remaining = length;
  uint64_t produced = 0;
  for (;;) {
    if (stream.avail_in == 0) {
      // The record ends before its stream does.
      if (remaining == 0)
        return InflateStatus::Corrupt;
      const uint8_t* data = nullptr;
      size_t got = 0;
      // Capped by what is left of the record, so the cursor can't run into the next one. A record
      // of 5,000 bytes is asked for as 4,096 and then 904 if the cursor delivers in full; smaller
      // deliveries just take more passes.
      const size_t wanted = static_cast<size_t>(std::min<uint64_t>(remaining, ZLIB_BUFFER_SIZE));
      if (CursorStatus status = cursor.ReadSome(wanted, data, got); status != CursorStatus::Ok)
        return InflateStatusOf(status);
      remaining -= got;
      // zlib's input pointer is not const by default, though inflate does not write through it.
      // The bytes are used in place, and the cursor is not read again until avail_in is back to 0.
      stream.next_in = const_cast<Bytef*>(data);
      stream.avail_in = static_cast<uInt>(got);
    }
    stream.next_out = output.data();
    stream.avail_out = static_cast<uInt>(output.size());
    const int status = inflate(&stream, Z_NO_FLUSH);
    // Z_BUF_ERROR only says that this call could make no progress, so the loop goes on to fetch
    // more input.
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
      return InflateStatus::Corrupt;
    const size_t made = output.size() - stream.avail_out;
    produced += made;
    // Tested before the sink is called, so it never receives more than maxOutput bytes in total.
    // With a limit of 5,000 and two full 4,096-byte pieces, the first is delivered and the second,
    // making 8,192, is refused.
    if (produced > maxOutput)
      return InflateStatus::Corrupt;
    if (made > 0 && sink(output.data(), made) != 0)
      return InflateStatus::SinkFailed;
    if (status == Z_STREAM_END) {
      // Bytes after the stream would make the length disagree with the data.
      return stream.avail_in == 0 && remaining == 0 ? InflateStatus::Ok : InflateStatus::Corrupt;
    }
  }
}

}  // namespace orvyn::configbackup
