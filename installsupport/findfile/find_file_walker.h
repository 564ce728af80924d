#pragma once
// The depth-first walk behind the FindFile_* exports: files are reported as they are met, a
// folder after everything in it, the root last (with an empty relative path). In delete mode each
// file is deleted as it is reported and each folder removed once it is finished, so reading a
// walk to its end empties the tree. Links are never descended: a link is reported, and in delete
// mode removed, as a link. Every folder of the walk is held open and what is in it is reached
// through that handle, so a folder renamed away and replaced by a link while the walk is in it
// cannot send a delete outside the root. The root itself is removed from its parent folder, held
// from the start once it is seen to hold the root.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs/file_system.h"

namespace orvyn::installsupport {

class FindFileWalker {
 public:
  // The caller's buffer holds 1,024 UTF-16 units with the terminator.
  static constexpr size_t OUTPUT_CAPACITY = 1024;

  static constexpr int NEXT_END = 0;
  static constexpr int NEXT_FILE = 1;
  static constexpr int NEXT_DIRECTORY = 2;

  static constexpr int MODE_LIST = 0;
  static constexpr int MODE_DELETE = 1;

  explicit FindFileWalker(platform::fs::FileSystem& fileSystem);

  // Starts a walk of root ('/' separators): 1 when the folder can be listed, else 0 with the
  // failure recorded. Whatever an earlier walk left behind is dropped.
  int Init(const std::string& root);
  // Starts no walk: the caller's root names no folder (a text that is no path). Records the error
  // as a failed start does; 0.
  int Refuse(int win32Error);
  // NEXT_FILE or NEXT_DIRECTORY with the path relative to the root (starting with '/') in
  // relativePath, or NEXT_END.
  int Next(std::u16string& relativePath);
  // 0 list, 1 delete; any other value leaves the mode as it is. Returns the argument.
  int SetMode(int mode);
  int SetVersion(int value);
  int Version() const { return m_version; }

  // The first Win32 error since Init, 0 when none.
  int ErrorStatus() const { return m_error; }
  // The search that failed to start, when that was the first error.
  const std::string& ErrorPath() const { return m_errorPath; }
  // "error=<code> <search path>" as the debug box shows it, at most 1,023 units; empty while no
  // error is recorded.
  std::u16string DebugText() const;

 private:
  enum class WalkState { NeverStarted = 0, FirstPending = 1, Ended = 2, Walking = 3 };

  struct FindFrame {
    std::string path;
    std::string name;  // in the folder of the frame below; empty for the root
    std::unique_ptr<platform::fs::FolderHandle> folder;
    std::vector<platform::fs::DirEntry> entries;
    size_t next = 0;
  };

  // Lists the opened folder into a new frame; false (and no frame) when it cannot be listed.
  // Drops what an earlier walk left behind.
  void Reset();
  // Holds the folder the root is in, when the root's name there is the folder just opened;
  // otherwise keeps why not, for the root's removal to report.
  void HoldRootParent(platform::fs::FolderHandle& root);
  bool PushFrame(std::string path, std::string name,
                 std::unique_ptr<platform::fs::FolderHandle> folder, int& errnoValue);
  void DescendIntoDirectory(const std::string& name, const std::string& path);
  void FinishTopFrame();
  // Records the failure of a delete step (an errno value), when it is the first, by the system's
  // own number for it.
  void Recorded(int errnoValue);
  void Record(int win32Error);
  std::u16string Relative(const std::string& path) const;

  platform::fs::FileSystem& m_fileSystem;
  std::string m_root;
  std::string m_errorPath;
  int m_error = 0;
  int m_mode = MODE_LIST;
  int m_version = 0;
  WalkState m_state = WalkState::NeverStarted;
  std::vector<FindFrame> m_frames;
  std::optional<std::string> m_pendingDirectory;
  std::unique_ptr<platform::fs::FolderHandle> m_rootParent;
  std::string m_rootName;
  // Why the root's parent is not held, as the Win32 error its removal reports.
  int m_rootParentError = 0;
};

}  // namespace orvyn::installsupport
