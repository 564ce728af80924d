/*
 * Lists a folder through SearchFolder and keeps either its folders or everything that is not a
 * folder. The recursive calls work one level at a time: the caller's pattern picks the files, then
 * a second search with "*" finds the folders to go down into. A folder that cannot be searched
 * adds nothing and reports nothing, so a result of 0 does not tell an unreadable folder from one
 * without matches.
 */
#include <cstdint>
#include <limits>
#include <vector>

#include "foundation/files/file_util.h"
#include "foundation/files/native_path.h"

namespace orvyn::foundation {
namespace {

using platform::fs::DirEntry;
using platform::fs::EntryKind;

enum class Want { Files, Folders };

int List(std::vector<Utf8String>& out, const Utf8String& folder, const Utf8String& pattern,
         Want want) {
  std::vector<DirEntry> entries;
  Utf8String prefix = folder + "\\";
  if (files_detail::SearchFolder(files_detail::View(prefix + pattern), entries) != 0)
    return 0;
  int added = 0;
  for (const auto& entry : entries) {
    bool isFolder = entry.kind == EntryKind::Directory;
    // Everything that is not a Directory counts as a file here, links included, so the recursion
    // never goes down through a link.
    if (isFolder != (want == Want::Folders))
      continue;
    out.push_back(prefix + entry.name.c_str());
    ++added;
  }
  return added;
}

// Tests by subtraction, since a signed sum that overflows is undefined. With a = max - 5 and b =
// 10, a is above max - 10 and the answer is max.
int64_t SaturatingAdd(int64_t a, int64_t b) {
  if (b > 0 && a > std::numeric_limits<int64_t>::max() - b)
    return std::numeric_limits<int64_t>::max();
  return a + b;
}

void AppendFilesRecursive(std::vector<Utf8String>& out, const Utf8String& folder,
                          const Utf8String& pattern) {
  List(out, folder, pattern, Want::Files);
  std::vector<Utf8String> folders;
  // With "*.txt" as pattern, a sub-folder "maps" is still entered although its own name does not
  // match.
  List(folders, folder, "*", Want::Folders);
  for (const auto& sub : folders)
    AppendFilesRecursive(out, sub, pattern);
}

}  // namespace

int FileUtil::ListFiles(std::vector<Utf8String>& out, const Utf8String& folder,
                        const Utf8String& pattern) {
  // List only appends, so the clearing is done here; the recursion relies on that to gather all
  // levels in one vector.
  out.clear();
  return List(out, folder, pattern, Want::Files);
}

int FileUtil::ListSubdirectories(std::vector<Utf8String>& out, const Utf8String& folder,
                                 const Utf8String& pattern) {
  out.clear();
  return List(out, folder, pattern, Want::Folders);
}

int64_t FileUtil::SumFileSizes(const Utf8String& folder, const Utf8String& pattern) {
  std::vector<DirEntry> entries;
  Utf8String search = folder + "\\" + pattern;
  if (files_detail::SearchFolder(files_detail::View(search), entries) != 0)
    return 0;
  int64_t sum = 0;
  for (const auto& entry : entries) {
    if (entry.kind != EntryKind::Regular)
      continue;  // a link takes no room of its own
    uint64_t size = entry.size;
    // A size above the int64_t range is capped before the cast, which would otherwise turn it
    // negative and lower the sum.
    sum = SaturatingAdd(sum, size > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                                 ? std::numeric_limits<int64_t>::max()
                                 : static_cast<int64_t>(size));
  }
  return sum;
}

int FileUtil::ListFilesRecursive(std::vector<Utf8String>& out, const Utf8String& folder,
                                 const Utf8String& pattern) {
  out.clear();
  AppendFilesRecursive(out, folder, pattern);
  return static_cast<int>(out.size());
}

int64_t FileUtil::SumFileSizesRecursive(const Utf8String& folder, const Utf8String& pattern) {
  int64_t sum = SumFileSizes(folder, pattern);
  std::vector<Utf8String> folders;
  List(folders, folder, "*", Want::Folders);
  for (const auto& sub : folders)
    sum = SaturatingAdd(sum, SumFileSizesRecursive(sub, pattern));
  return sum;
}

}  // namespace orvyn::foundation
