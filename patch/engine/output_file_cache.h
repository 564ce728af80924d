#pragma once
// The game file kept open between consecutive adds to the same file, so a large file that arrives
// in many pieces is opened once. The applier owns one and empties it at every file operation that
// is not an add, every data-block clear and the end of every walk; one thread uses it at a time.
//
// Set to replace files whole, it writes each file beside its target instead and puts it in the
// target's place only when the file is done with, so an install that stops on the way (a failure,
// a cancel, a kill) leaves every file old or new: the boot programs are installed so, as a cut
// program would leave the suite unable to start.

#include <cstdint>
#include <memory>

#include "foundation/files/replacement_file.h"
#include "foundation/files/win32_file.h"
#include "foundation/text/utf8_string.h"
#include "patch/engine/game_file_opener.h"
#include "platform/fs/file_system.h"

namespace orvyn::patch {

class OutputFileCache {
 public:
  OutputFileCache() = default;
  ~OutputFileCache() = default;
  OutputFileCache(const OutputFileCache&) = delete;
  OutputFileCache& operator=(const OutputFileCache&) = delete;

  void SetReplaceWhole(bool whole) { m_replaceWhole = whole; }

  // The open file for folder + '/' + relative: the cached one when the path is the same, else the
  // cached one is ended (Close) and the file opened with the mode, up to 16 attempts 2,000 ms
  // apart for a file another program holds. The file is reached from the folder without following
  // a link on the way, so one put in place of a folder or of the file cannot lead the writes
  // outside the folder; a link standing at the file's name fails at once as
  // ERR_FILEOP_BAD_PATH. 0 and *file set, or the code (the caller sets the detail text).
  int Open(const foundation::Utf8String& folder, const foundation::Utf8String& relative,
           const char* mode, foundation::Win32File** file);
  // Ends the cached file: it is closed, or, replaced whole, flushed and put in its target's place.
  // 0, or the code when that fails, with the target as the detail text (the target then stays as
  // it was).
  int Close();
  // Ends the cached file after a failure: a file being replaced whole is dropped, its target
  // untouched.
  void Abandon();
  // Whether the file open now is the one of folder + '/' + relative.
  bool Holds(const foundation::Utf8String& folder, const foundation::Utf8String& relative) const {
    return m_path && (m_file || m_replacement) && *m_path == PathOf(folder, relative);
  }
  bool HoldsAFile() const { return m_file || m_replacement; }
  // Lets go of the folder the last file was opened in: an operation that may remove or replace
  // folders is under way. Files opened after it reach their folder from the top again.
  void ForgetFolder() { m_opener.ForgetFolder(); }
  // Whether the folder held open now is the one of folder + '/' + relative (GameFileOpener).
  bool HoldsFolderOf(const foundation::Utf8String& folder,
                     const foundation::Utf8String& relative) const {
    return m_opener.HoldsFolderOf(folder, relative);
  }

  // A small new file may be made whole elsewhere (WriteBehind) in place of an open, a write and
  // the close at the next open: not when files are replaced whole.
  bool MayMakeFilesWhole() const { return !m_replaceWhole; }
  // Where folder + '/' + relative is to be made whole: in the folder held, or reached without
  // making it; false when it is not there. The file open now is ended first, as an open of
  // another would end it. From now on the file made whole stands for the one an open would have
  // left open: an add to it next opens it again as it is ("r+b", never cut) instead of making
  // it anew.
  bool PlaceForFileMadeWhole(const foundation::Utf8String& folder,
                             const foundation::Utf8String& relative, FilePlace* place);
  // Whether the last file made whole is folder + '/' + relative, and no file was opened since.
  bool StandsOpen(const foundation::Utf8String& folder,
                  const foundation::Utf8String& relative) const {
    return m_madeWhole && *m_madeWhole == PathOf(folder, relative);
  }
  // How often a file was opened (tests).
  std::uint64_t OpenCount() const { return m_opens; }

 private:
  static foundation::Utf8String PathOf(const foundation::Utf8String& folder,
                                       const foundation::Utf8String& relative) {
    return folder + "/" + relative.CStr();
  }
  int OpenOnce(const foundation::Utf8String& folder, const foundation::Utf8String& relative,
               const char* mode);

  bool m_replaceWhole = false;
  std::unique_ptr<foundation::Win32File> m_file;
  std::unique_ptr<foundation::ReplacementFile> m_replacement;
  std::unique_ptr<foundation::Utf8String> m_path;
  // The last file made whole elsewhere, while no file was opened since.
  std::unique_ptr<foundation::Utf8String> m_madeWhole;
  // Keeps the folder of the last file opened in place open for the next file in it: many small
  // files in a few folders then cost one open each, as in a plain loop.
  GameFileOpener m_opener;
  std::uint64_t m_opens = 0;
};

}  // namespace orvyn::patch
