#pragma once
// Internal helpers shared by the file utilities: path texts to the system's form, path roots,
// error reporting and the listing behind folder searches.

#include <string>
#include <string_view>
#include <vector>

#include "foundation/text/utf8_string.h"
#include "platform/fs/file_system.h"

namespace orvyn::foundation::files_detail {

inline bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

// The length of the path without its trailing separators, never less than one byte of it.
inline size_t LengthWithoutTrailingSeparators(std::string_view path) {
  size_t length = path.size();
  while (length > 1 && IsSeparator(path[length - 1]))
    --length;
  return length;
}

inline std::string_view View(const Utf8String& text) {
  return std::string_view(text.CStr(), text.ByteLength());
}

// Both separators become '/'.
std::string ToNativePath(std::string_view path);
inline std::string ToNativePath(const Utf8String& path) {
  return ToNativePath(View(path));
}

// Length of the part of a path that names its root and is never created or removed:
// "/" for POSIX, "C:\" (or "C:") for a drive, "\\server\share\" for UNC; 0 for a relative path.
size_t RootLength(std::string_view path);

// Reports a failure the file layer answered with the errno value as the Windows number: the
// system's own where the layer noted it, else the table's.
void ReportSystemError(int errnoValue);

platform::fs::FileSystem& Fs();

// The entry kinds a folder search and the file tests see. Links are described themselves.
platform::fs::EntryKind EntryKindOf(const std::string& nativePath);

// A folder search in the manner of the Windows one: the search text is a folder, a separator and a
// name pattern ('*', '?', ASCII letters without case, "*.*" for every name). Entries come sorted
// by the bytes of their names. Answers 0 or the errno of the listing.
int SearchFolder(std::string_view searchText, std::vector<platform::fs::DirEntry>& out);
bool MatchSearchPattern(std::string_view name, std::string_view pattern);

// Whole-text matching where '*' takes any run of bytes. takeOne(patternByte, position) answers how
// many bytes of the text, at the position, one other pattern byte takes (0: no match). Greedy with
// one back-track point: each '*' only ever moves forward, so the match is never worse than text
// length times pattern length.
template <typename TakeOne>
bool MatchStars(std::string_view text, std::string_view pattern, TakeOne takeOne) {
  size_t ti = 0;
  size_t pi = 0;
  size_t starAt = std::string_view::npos;
  size_t resumeAt = 0;
  while (ti < text.size()) {
    size_t taken = 0;
    if (pi < pattern.size() && pattern[pi] == '*') {
      starAt = pi++;
      resumeAt = ti;
    } else if (pi < pattern.size() && (taken = takeOne(pattern[pi], ti)) != 0) {
      ++pi;
      ti += taken;
    } else if (starAt != std::string_view::npos) {
      pi = starAt + 1;
      ti = ++resumeAt;
    } else {
      return false;
    }
  }
  while (pi < pattern.size() && pattern[pi] == '*')
    ++pi;
  return pi == pattern.size();
}

}  // namespace orvyn::foundation::files_detail
