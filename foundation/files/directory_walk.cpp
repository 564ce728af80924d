/*
 * Hands the entries of one folder to a visitor, folders to OnDirectory and everything else to
 * OnFile, until one call answers false. The count belongs to the visitor: Walk passes it along but
 * never changes it.
 */
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/file_util.h"
#include "foundation/files/native_path.h"
#include "foundation/files/walk_detail.h"

namespace orvyn::foundation {

namespace files_detail {

WalkResult Walk(const Utf8String& folder, const Utf8String& pattern, DirectoryVisitor& visitor) {
  ErrorCodeStack::Clear();
  WalkResult result;
  Utf8String prefix(folder);
  if (!prefix.IsEmpty() && !IsSeparator(prefix[prefix.ByteLength() - 1]))
    prefix += '\\';
  std::vector<platform::fs::DirEntry> entries;
  if (SearchFolder(View(prefix + pattern), entries) != 0)
    return result;
  // The entries were all read beforehand, so a visitor may delete them as it goes.
  for (const auto& entry : entries) {
    Utf8String path = prefix + entry.name.c_str();
    bool goOn = entry.kind == platform::fs::EntryKind::Directory
                    ? visitor.OnDirectory(path, result.count)
                    : visitor.OnFile(path, result.count);
    // Leaves before the Clear below, so the codes the visitor pushed reach the caller.
    if (!goOn) {
      result.stopped = true;
      break;
    }
    ErrorCodeStack::Clear();
  }
  return result;
}

}  // namespace files_detail

int FileUtil::WalkDirectory(const Utf8String& folder, const Utf8String& pattern,
                            DirectoryVisitor& visitor) {
  return files_detail::Walk(folder, pattern, visitor).count;
}

}  // namespace orvyn::foundation
