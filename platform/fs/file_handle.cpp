/*
 * Builds a write at an offset from plain Seek and Write calls, so it moves the shared position
 * while it runs.
 */
#include <cerrno>
#include <cstdint>

#include "platform/fs/file_system.h"

namespace orvyn::platform::fs {

int FileHandle::WriteAt(const WritePiece* pieces, size_t count, uint64_t offset, size_t& done) {
  done = 0;
  if (offset > static_cast<uint64_t>(INT64_MAX))
    return EINVAL;
  int64_t saved = 0;
  int64_t position = 0;
  int rc = Seek(0, SeekOrigin::Current, saved);
  if (rc != 0)
    return rc;
  rc = Seek(static_cast<int64_t>(offset), SeekOrigin::Begin, position);
  for (size_t i = 0; rc == 0 && i < count; ++i) {
    size_t put = 0;
    rc = Write(pieces[i].bytes, pieces[i].count, put);
    done += put;
    // Going on after a short piece would put the next one at the wrong offset.
    if (put < pieces[i].count)
      break;
  }
  // Done after a failed write too, whose error then wins.
  const int back = Seek(saved, SeekOrigin::Begin, position);
  return rc != 0 ? rc : back;
}

}  // namespace orvyn::platform::fs
