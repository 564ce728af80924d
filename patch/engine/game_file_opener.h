#pragma once
// Opens game files from the game folder's handle down, never through a link, keeping the folder
// of the last file for the next one in it. The walk's output file cache opens with one, and so
// does the writer thread that makes a small new file whole, from the folder the walk reached:
// both open a file with the same calls, attempts and failures.

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/files/win32_file.h"
#include "foundation/text/utf8_string.h"
#include "platform/fs/file_system.h"

namespace orvyn::patch {

// Runs once(attempt) up to 16 times, 2,000 ms apart, while it fails other than with
// ERR_FILEOP_BAD_PATH (a link is refused, not waited out), clearing the error state after each
// failure: 0, ERR_FILEOP_BAD_PATH or ERR_FILEOP_OPEN.
int WithOpenAttempts(const std::function<int(int attempt)>& once);

// A file below the game folder and the folder it is in, held open.
struct FilePlace {
  std::shared_ptr<platform::fs::FolderHandle> folder;
  foundation::Utf8String folderPath;  // as GameFileOpener holds it
  foundation::Utf8String gameFolder;
  foundation::Utf8String relative;  // the file's path below the game folder
  foundation::Utf8String name;      // in the folder
};

class GameFileOpener {
 public:
  GameFileOpener() = default;
  // Starts out holding the place's folder.
  explicit GameFileOpener(const FilePlace& place)
      : m_folder(place.folder), m_folderPath(place.folderPath) {}

  // One attempt at opening folder + '/' + relative with the mode; a writing mode makes the
  // missing folders. "w+b" first creates the file as a new one and opens one that is there only
  // when that is refused; createRefused says that refusal came already (the file then is opened as
  // the mode says at once). 0, ERR_FILEOP_BAD_PATH for a link at the file's name, else
  // ERR_FILEOP_OPEN; a failure lets go of the folder, so the next attempt reaches it from the top.
  int OpenOnce(const foundation::Utf8String& folder, const foundation::Utf8String& relative,
               const char* mode, foundation::Win32File& file, bool createRefused = false);
  // Creates the name in the held folder as a new file; when that is refused (a file is there, or
  // anything else), false with the error state as it was.
  bool CreateNew(const foundation::Utf8String& name, foundation::Win32File& file);

  // The place of folder + '/' + relative (relative names a file) in the held folder when it is
  // the file's, else in the folder reached from the top without making one; false when that is
  // not there (nothing made, the error state as it was).
  bool PlaceIn(const foundation::Utf8String& folder, const foundation::Utf8String& relative,
               FilePlace* place);
  // Whether the folder held now is the one of folder + '/' + relative. The folders above it were
  // looked at when it was reached, and a handle stays the folder it was: a file opened in it needs
  // no look at the path from the top, and a link at its own name is refused by the open.
  bool HoldsFolderOf(const foundation::Utf8String& folder,
                     const foundation::Utf8String& relative) const;
  const foundation::Utf8String& FolderPath() const { return m_folderPath; }
  void ForgetFolder() {
    m_folder.reset();
    m_folderPath = foundation::Utf8String();
  }

 private:
  // Opens the name in the held folder.
  bool OpenIn(const foundation::Utf8String& name, const char* mode, foundation::Win32File& file,
              bool createRefused);

  // Shared with the writer thread's jobs made in it, which may still be running when the walk
  // lets go of it.
  std::shared_ptr<platform::fs::FolderHandle> m_folder;
  foundation::Utf8String m_folderPath;
};

}  // namespace orvyn::patch
