#pragma once
// Internal helpers shared by the file utilities: path texts to the system's form, path roots,
// error reporting and the listing behind folder searches.

#include <string>
#include <string_view>
#include <vector>

#include "foundation/text/utf8_string.h"
#include "platform/fs/file_system.h"

namespace orvyn::foundation::files_detail {

inline bool IsSeparator(char c) { return c == '/' || c == '\\'; }

inline std::string_view View(const Utf8String& text) {
  return std::string_view(text.CStr(), text.ByteLength());
}

// Both separators become '/'.
std::string ToNativePath(std::string_view path);
inline std::string ToNativePath(const Utf8String& path) { return ToNativePath(View(path)); }

// Length of the part of a path that names its root and is never created or removed:
// "/" for POSIX, "C:\" (or "C:") for a drive, "\\server\share\" for UNC; 0 for a relative path.
size_t RootLength(std::string_view path);

// Reports a system error (errno) as the Windows number the callers test.
void ReportSystemError(int errnoValue);

platform::fs::FileSystem& Fs();

// The entry kinds a folder search and the file tests see. Links are described themselves.
platform::fs::EntryKind EntryKindOf(const std::string& nativePath);

// A folder search in the manner of the Windows one: the search text is a folder, a separator and a
// name pattern ('*', '?', ASCII letters without case, "*.*" for every name). Entries come sorted
// by the bytes of their names. Answers 0 or the errno of the listing.
int SearchFolder(std::string_view searchText, std::vector<platform::fs::DirEntry>& out);
bool MatchSearchPattern(std::string_view name, std::string_view pattern);

}  // namespace orvyn::foundation::files_detail
