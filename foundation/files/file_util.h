#pragma once
// Stateless file and folder operations on Utf8String paths ('/' or '\' separators).
//
// Failures answer false or 0 and leave a code on the calling thread's ErrorCodeStack: 10701-10711
// (file_errors.h) or the system's error as its Windows number. Queries report nothing.
// Links: the tests of a named path (IsFile, IsDirectory, sizes, times) look through a link;
// walks, removals and tree copies never follow one: a link inside a tree is a leaf.

#include <cstdint>
#include <vector>

#include "foundation/files/directory_visitor.h"
#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {

class FileUtil {
 public:
  static constexpr uint32_t RETRY_INTERVAL_MS = 100;
  static constexpr size_t COPY_PIECE_SIZE = 65536;
  static constexpr size_t HASH_PIECE_SIZE = 2048;

  // ---- tests and attributes ----------------------------------------------------------------
  static bool IsFile(const Utf8String& path);
  static bool IsDirectory(const Utf8String& path);
  static bool IsReadOnly(const Utf8String& path);
  static bool IsReadOnlyAttributes(uint32_t attributes);
  // For a file: sets or clears the read-only attribute; true for a file.
  static bool SetReadOnly(const Utf8String& path, bool readOnly);
  // Writes the attribute word (INVALID_FILE_ATTRIBUTES when unreadable); true for a file.
  static bool GetFileAttributes(const Utf8String& path, uint32_t* attributes);
  // For a file: applies the word's read-only bit; true when that succeeded.
  static bool SetFileAttributes(const Utf8String& path, uint32_t attributes);
  static bool IsFileOfType(const Utf8String& path, bool executableOnly);
  static bool IsExecutableFile(const Utf8String& path);
  static bool SetDirectoryReadOnly(const Utf8String& path, bool readOnly);

  // ---- delete, move, copy, rename ----------------------------------------------------------
  // One attempt more than there are retries, intervalMs apart, while the path is still a file.
  static bool Delete(const Utf8String& path, bool clearReadOnly, int retries, uint32_t intervalMs);
  // Fails when the destination exists. Retries 100 ms apart. Moves to another volume copy.
  static bool Move(const Utf8String& source, const Utf8String& destination, bool clearReadOnly,
                   int retries);
  // Puts the source in the destination's place in one step; the destination is never deleted
  // first, so a failed move leaves it as it was.
  static bool MoveReplace(const Utf8String& source, const Utf8String& destination,
                          bool clearReadOnly, int retries);
  // Copies through a temporary file beside the destination, renamed over it at the end: a failed
  // copy leaves no partial destination. Creates the destination's missing folders.
  static bool Copy(const Utf8String& source, const Utf8String& destination);
  // Copy to base + '/' + relative, as Copy does it, without following a link anywhere below base
  // (the source is the caller's own): a link on the way makes it fail, the missing folders are
  // made, and a link at the destination itself is replaced, never written through.
  static bool CopyBeneath(const Utf8String& source, const Utf8String& base,
                          const Utf8String& relative);
  // Fails when the new path exists.
  static bool Rename(const Utf8String& oldPath, const Utf8String& newPath);

  // ---- sizes, hashes, times, volumes ---------------------------------------------------------
  // Clears the error stack on success.
  static bool GetSize(const Utf8String& path, uint64_t* size);
  static bool ComputeSha1(const Utf8String& path, uint8_t digest[20]);
  // Whether both files read whole to the same SHA-1 digest; false when either cannot be read.
  static bool SameContents(const Utf8String& first, const Utf8String& second);
  // Seconds since 1970; 0 when the file's status cannot be read.
  static int64_t GetModifiedTime(const Utf8String& path);
  static void SetFileTime(const Utf8String& path, int64_t time);
  static bool ChangeDirectory(const Utf8String& path);
  static bool GetFreeDiskSpace(const Utf8String& path, uint64_t* freeBytes);
  static bool GetClusterSize(const Utf8String& path, uint64_t* clusterSize);

  // ---- folders -----------------------------------------------------------------------------
  // One level: every entry of folder + pattern, in byte order of the names, to the visitor.
  // Clears the error stack first and after every entry that lets the walk go on.
  static int WalkDirectory(const Utf8String& folder, const Utf8String& pattern,
                           DirectoryVisitor& visitor);
  // Creates the folder and every missing parent; false when a part cannot be made or is a file.
  static bool CreateDirectoryTree(const Utf8String& path);
  // The progress arguments are the address of the caller's callback pointer (null for none);
  // the pointer is read at each report. count may be null.
  static bool RemoveDirectoryTree(const Utf8String& path, bool force,
                                  TreeProgressCallback* const* progress, int* count);
  static bool ClearDirectory(const Utf8String& path, TreeProgressCallback* const* progress,
                             int* count);
  static bool CountMatchingFiles(const Utf8String& folder, const Utf8String& pattern,
                                 TreeProgressCallback* const* progress, int* count);
  static bool CopyDirectoryTree(const Utf8String& source, const Utf8String& destination,
                                bool overwrite, CopyProgressCallback* const* progress, int* count);
  // A folder that cannot be listed (a missing one too) counts as empty.
  static bool IsDirectoryEmpty(const Utf8String& folder);

  // ---- listings (byte order of the names; entries are folder + '\' + name) ------------------
  static int ListFiles(std::vector<Utf8String>& out, const Utf8String& folder,
                       const Utf8String& pattern);
  static int ListSubdirectories(std::vector<Utf8String>& out, const Utf8String& folder,
                                const Utf8String& pattern);
  static int64_t SumFileSizes(const Utf8String& folder, const Utf8String& pattern);
  static int ListFilesRecursive(std::vector<Utf8String>& out, const Utf8String& folder,
                                const Utf8String& pattern);
  static int64_t SumFileSizesRecursive(const Utf8String& folder, const Utf8String& pattern);
};

}  // namespace orvyn::foundation
