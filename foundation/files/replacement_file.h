#pragma once
// A file that takes another's place whole: it is written beside its target under a temporary name,
// flushed, and renamed over the target only when complete. Whatever stops the writer on the way (a
// failure, a cancel, a kill), the target is the old file or the new one, never a cut one, and the
// next writer of the same target removes a temporary file a killed one left. The target is reached
// below a folder of ours without following a link on the way, and every step after the open is
// taken through the handle of the target's folder, so a folder swapped for a link meanwhile cannot
// lead the file or its rename outside.

#include <memory>
#include <string>

#include "foundation/files/win32_file.h"
#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {

class ReplacementFile {
 public:
  ReplacementFile() = default;
  // Drops a replacement that was not committed.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Starts a replacement of the target base + '/' + relative ('/' or '\\' separators, no "." or
  // ".."; its missing folders are made), empty or (keepContents) holding the target's bytes as a
  // start; it keeps the target's permissions. A link on the way fails as
  // ERROR_CANT_RESOLVE_FILENAME, and a link standing at the target is replaced, never read or
  // written through. False with the system's error on the calling thread's stack.
  bool Open(const Utf8String& base, const Utf8String& relative, bool keepContents);
  bool IsOpen() const { return m_file.IsOpen(); }
  const Utf8String& Target() const { return m_target; }
  // Where the new bytes go, read and written as any file.
  Win32File& File() { return m_file; }

  // Flushes the replacement to the disk and renames it over the target. False, with the system's
  // error on the stack, when that fails: the replacement is then dropped and the target untouched.
  bool Commit();
  // Drops the replacement; the target stays as it was.
  void Discard();

 private:
  std::unique_ptr<platform::fs::FolderHandle> m_folder;  // the target's
  Win32File m_file;
  Utf8String m_target;      // base + '/' + relative, for reports
  std::string m_name;       // the target's, in its folder
  std::string m_temporary;  // the replacement's, in the same folder
};

}  // namespace orvyn::foundation
