#pragma once
// What a folder walk hands its entries to, and the progress callbacks of the recursive operations.

#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {

class DirectoryVisitor {
 public:
  virtual ~DirectoryVisitor() = default;
  // Full path of a file (a link of any kind counts as a file); true to go on, false to stop.
  virtual bool OnFile(const Utf8String& path, int& count) = 0;
  // Full path of a sub-folder; same result.
  virtual bool OnDirectory(const Utf8String& path, int& count) = 0;
};

// flag: for removals whether the entry was removed, for counting whether its path matched.
class TreeProgressCallback {
 public:
  virtual ~TreeProgressCallback() = default;
  virtual bool OnEntry(const Utf8String& path, bool flag, bool isFolder) = 0;
};

class CopyProgressCallback {
 public:
  virtual ~CopyProgressCallback() = default;
  virtual bool OnCopied(const Utf8String& source, const Utf8String& target, bool succeeded) = 0;
};

}  // namespace orvyn::foundation
