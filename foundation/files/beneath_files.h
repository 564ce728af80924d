#pragma once
// Changes to the entries below a folder of ours that never follow a link on the way: every step
// down is taken from the handle of the folder above it, so a folder or file swapped for a link by
// another program at any moment cannot lead the change outside. Relative paths take '/' or '\'
// separators and no "." or ".." components; a link on the way fails as
// ERROR_CANT_RESOLVE_FILENAME. Failures leave the system's error on the calling thread's stack.

#include <cstdint>
#include <memory>

#include "foundation/text/utf8_string.h"
#include "platform/fs/file_system.h"

namespace orvyn::foundation {

// The folder base + '/' + relative (relative empty: base itself), held open; with createFolders
// the missing folders are made, base itself too. Null after a failure.
std::unique_ptr<platform::fs::FolderHandle> OpenFolderBeneath(const Utf8String& base,
                                                              const Utf8String& relative,
                                                              bool createFolders);

// The folder part and the last name of a relative path ("a/b/c" -> "a/b", "c").
void SplitBeneath(const Utf8String& relative, Utf8String* folder, Utf8String* name);

// Deletes the entry at the name of the folder (a link goes as itself), as FileUtil::Delete does:
// one attempt more than there are retries, intervalMs apart, while a file is there; clearReadOnly
// makes a read-only file writable first. ERR_FILE_MISSING when nothing but a folder is there.
bool DeleteInFolder(platform::fs::FolderHandle& folder, const Utf8String& name, bool clearReadOnly,
                    int retries, uint32_t intervalMs);
// The same for base + '/' + relative.
bool DeleteBeneath(const Utf8String& base, const Utf8String& relative, bool clearReadOnly,
                   int retries, uint32_t intervalMs);

// Makes the folder base + '/' + relative and every missing one above it.
bool CreateFoldersBeneath(const Utf8String& base, const Utf8String& relative);
// Removes the empty folder base + '/' + relative.
bool RemoveEmptyFolderBeneath(const Utf8String& base, const Utf8String& relative);

}  // namespace orvyn::foundation
