/*
 * Turns path texts into the system's form, measures their roots, reports errno values as Windows
 * errors, and lists folders by name pattern. SearchFolder ties these together: it converts the
 * search text, splits it at the last separator, lists the folder part and keeps the entries that
 * MatchSearchPattern accepts. The matching itself is MatchStars, given a callback that decides how
 * many bytes one pattern byte takes.
 */
#include "foundation/files/native_path.h"

#include <algorithm>

#include "foundation/errors/error_code_stack.h"
#include "foundation/text/utf8_codec.h"
#include "platform/core/win32_error.h"

namespace orvyn::foundation::files_detail {
namespace {

char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Bytes of the character that starts at the byte; a stray byte counts as one.
size_t CharacterLength(char lead) {
  return std::max<size_t>(1, Utf8SequenceLength(static_cast<uint8_t>(lead)));
}

}  // namespace

std::string ToNativePath(std::string_view path) {
  std::string native(path);
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

size_t RootLength(std::string_view path) {
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    // UNC: two separators, the server, the share and the separator after it.
    size_t serverEnd = path.find_first_of("/\\", 2);
    if (serverEnd == std::string_view::npos)
      return path.size();
    size_t shareEnd = path.find_first_of("/\\", serverEnd + 1);
    if (shareEnd == std::string_view::npos)
      return path.size();
    // For "\\srv\share\dir" serverEnd is 5 and shareEnd is 11, so the root is the 12 bytes up to
    // and including the separator after the share.
    return shareEnd + 1;
  }
  if (!path.empty() && IsSeparator(path[0]))
    return 1;
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    return path.size() >= 3 && IsSeparator(path[2]) ? 3 : 2;
  }
  return 0;
}

void ReportSystemError(int errnoValue) {
  ErrorCodeStack::SetWin32Error(platform::SystemErrorFromErrno(errnoValue));
}

platform::fs::FileSystem& Fs() {
  return platform::fs::CurrentFileSystem();
}

platform::fs::EntryKind EntryKindOf(const std::string& nativePath) {
  platform::fs::FileStatus status;
  // Whatever the reason for the failure, an entry whose status cannot be read counts as missing.
  if (Fs().Status(nativePath, false, status) != 0)
    return platform::fs::EntryKind::Missing;
  return status.kind;
}

bool MatchSearchPattern(std::string_view name, std::string_view pattern) {
  if (pattern == "*.*")
    pattern = "*";
  return MatchStars(name, pattern, [name](char p, size_t at) -> size_t {
    if (p == '?') {
      // '?' takes a whole UTF-8 character, so a two-byte letter counts once. The limit keeps a
      // sequence cut short at the end of the name from moving the position past it.
      return std::min(CharacterLength(name[at]), name.size() - at);
    }
    return FoldAscii(p) == FoldAscii(name[at]) ? 1 : 0;
  });
}

int SearchFolder(std::string_view searchText, std::vector<platform::fs::DirEntry>& out) {
  out.clear();
  std::string native = ToNativePath(searchText);
  size_t slash = native.rfind('/');
  std::string_view whole(native);
  std::string_view folderPart = slash == std::string::npos ? std::string_view(".")
                                : slash == 0               ? std::string_view("/")
                                                           : whole.substr(0, slash);
  std::string_view pattern = slash == std::string::npos ? whole : whole.substr(slash + 1);
  std::string folder(folderPart);
  std::vector<platform::fs::DirEntry> all;
  int rc = Fs().ListDirectory(folder, all);
  if (rc != 0)
    return rc;
  for (auto& entry : all) {
    if (MatchSearchPattern(entry.name, pattern))
      out.push_back(std::move(entry));
  }
  std::sort(out.begin(), out.end(),
            [](const platform::fs::DirEntry& a, const platform::fs::DirEntry& b) {
              return a.name < b.name;
            });
  return 0;
}

}  // namespace orvyn::foundation::files_detail
