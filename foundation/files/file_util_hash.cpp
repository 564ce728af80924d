/*
 * Reads a file in pieces into a SHA-1 context, and compares two files by running both through that
 * digest.
 */
#include <algorithm>
#include <cstring>

#include "foundation/codec/sha1_context.h"
#include "foundation/files/file_util.h"
#include "foundation/files/stdio_file.h"

namespace orvyn::foundation {

bool FileUtil::ComputeSha1(const Utf8String& path, uint8_t digest[20]) {
  StdioFile file;
  if (!file.Open(path, "rb", 0))
    return false;
  Sha1Context context;
  context.Reset();
  uint8_t piece[HASH_PIECE_SIZE];
  for (;;) {
    size_t got = file.Read(piece, sizeof piece);
    if (got > 0)
      context.Input(piece, static_cast<uint32_t>(got));
    // A short piece means the end of the file or a failed read; the error flag below tells them
    // apart.
    if (got < sizeof piece)
      break;
  }
  // A digest of part of the file would pass for the file's own.
  if (file.HasError())
    return false;
  context.Result(digest);
  file.Close();
  return true;
}

bool FileUtil::SameContents(const Utf8String& first, const Utf8String& second) {
  uint8_t firstDigest[20] = {};
  uint8_t secondDigest[20] = {};
  // False also covers a file that could not be read, not just differing contents.
  return ComputeSha1(first, firstDigest) && ComputeSha1(second, secondDigest) &&
         std::equal(firstDigest, firstDigest + 20, secondDigest);
}

}  // namespace orvyn::foundation
