#pragma once
// The visitors behind the recursive folder operations of FileUtil.

#include "foundation/files/directory_visitor.h"
#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {

// Deletes files (a link is deleted as a link) and removes sub-folder trees.
class RemoveTreeVisitor final : public DirectoryVisitor {
 public:
  RemoveTreeVisitor(bool force, TreeProgressCallback* const* progress)
      : m_force(force), m_progress(progress) {}
  bool OnFile(const Utf8String& path, int& count) override;
  bool OnDirectory(const Utf8String& path, int& count) override;

 private:
  bool m_force;
  TreeProgressCallback* const* m_progress;
};

// Counts files at any depth whose full path matches the pattern (MatchWildcard).
class CountMatchVisitor final : public DirectoryVisitor {
 public:
  CountMatchVisitor(const Utf8String& pattern, TreeProgressCallback* const* progress)
      : m_pattern(pattern), m_progress(progress) {}
  bool OnFile(const Utf8String& path, int& count) override;
  bool OnDirectory(const Utf8String& path, int& count) override;

 private:
  Utf8String m_pattern;
  TreeProgressCallback* const* m_progress;
};

// Copies files and sub-folder trees into the destination folder, which it creates when missing.
// A link is copied as a link.
class CopyTreeVisitor final : public DirectoryVisitor {
 public:
  CopyTreeVisitor(const Utf8String& destination, bool overwrite,
                  CopyProgressCallback* const* progress);
  bool OnFile(const Utf8String& path, int& count) override;
  bool OnDirectory(const Utf8String& path, int& count) override;
  const Utf8String& Destination() const { return m_destination; }

 private:
  bool CopyLink(const Utf8String& path, const Utf8String& target);

  Utf8String m_destination;  // ends in a separator
  bool m_overwrite;
  CopyProgressCallback* const* m_progress;
};

}  // namespace orvyn::foundation
