/*
 * Joins, cuts and normalises UTF-16 paths, and uses these steps to look for a name in the
 * program's folder and then in each parent. Paths become UTF-8 only for the file system query, and
 * an edit that fails leaves the caller's path unchanged.
 */
#include "foundation/system/path_helper.h"

#include "foundation/text/utf8_string.h"
#include "platform/fs/file_system.h"
#include "platform/system/known_folders.h"

namespace orvyn::foundation {
namespace {

bool IsSeparator(char16_t c) {
  return c == u'/' || c == u'\\';
}

std::string ToUtf8(const std::u16string& path) {
  return Utf8String(path).CStr();
}

}  // namespace

int32_t GetPathKind(const std::u16string& path) {
  platform::fs::FileStatus status;
  // Any failing status counts as nothing there, so an unreadable path looks like a missing one.
  if (path.empty() || platform::fs::CurrentFileSystem().Status(ToUtf8(path), true, status) != 0)
    return 0;
  return status.kind == platform::fs::EntryKind::Directory ? 2 : 1;
}

bool PathAppend(std::u16string& path, std::u16string_view more) {
  while (!more.empty() && IsSeparator(more.front()))
    more.remove_prefix(1);
  // Built in a copy so that a result that is too long leaves path as it was.
  std::u16string joined = path;
  if (!joined.empty() && !more.empty() && !IsSeparator(joined.back()))
    joined += u'/';
  joined += more;
  if (joined.size() >= MAX_PATH_CHARS)
    return false;
  path = std::move(joined);
  return true;
}

bool PathHelper::Append(std::u16string& path, std::u16string_view more) {
  bool joined = PathAppend(path, more);
  if (joined)
    ToForwardSlashes(path);
  return joined;
}

bool PathHelper::RemoveLastComponent(std::u16string& path) {
  size_t last = path.find_last_of(u"/\\");
  // A separator in first place is not a cut point, so "/a" is refused and not emptied.
  if (last == std::u16string::npos || last == 0)
    return false;
  path.resize(last);
  return true;
}

void PathHelper::ToForwardSlashes(std::u16string& path) {
  for (char16_t& c : path) {
    if (c == u'\\')
      c = u'/';
  }
}

int32_t PathHelper::GetModulePath(std::u16string& output) {
  auto path = platform::GetModuleFileName();
  std::u16string wide;
  if (path)
    Utf8String(path->c_str()).ToWideString(wide);
  if (!path || wide.size() >= MAX_PATH_CHARS) {
    output.clear();
    return 1;
  }
  ToForwardSlashes(wide);
  output = wide;
  return 0;
}

int32_t PathHelper::FindUpward(std::u16string_view name, std::u16string& output) {
  std::u16string modulePath;
  if (GetModulePath(modulePath) != 0)
    return 0;
  return FindUpwardFrom(modulePath, name, output);
}

// The first cut drops the program's file name: "C:/app/bin/x.exe" is searched as "C:/app/bin",
// "C:/app" and "C:", where the length test ends the loop.
int32_t PathHelper::FindUpwardFrom(std::u16string folder, std::u16string_view name,
                                   std::u16string& output) {
  // A folder of that name answers as well as a file, and ends the search.
  while (folder.size() > 3 && RemoveLastComponent(folder)) {
    std::u16string candidate = folder;
    // A candidate that is too long skips only this level, since a shorter parent may still fit.
    if (PathAppend(candidate, name)) {
      ToForwardSlashes(candidate);
      if (int32_t kind = GetPathKind(candidate); kind != 0) {
        output = candidate;
        return kind;
      }
    }
  }
  output.clear();
  return 0;
}

}  // namespace orvyn::foundation
