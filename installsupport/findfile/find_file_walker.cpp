#include "installsupport/findfile/find_file_walker.h"

#include <algorithm>

#include "installsupport/findfile/system_error.h"
#include "installsupport/findfile/wide_path.h"
#include "platform/core/win32_error.h"

namespace orvyn::installsupport {
namespace fs = platform::fs;

namespace {

// The folder a root is in and the root's name there; false when the root has no such name (a
// volume's root, "." or "..").
bool SplitRoot(const std::string& root, std::string& parent, std::string& name) {
  const std::string_view separators = PathSeparators();
  const size_t last = root.find_last_not_of(separators);
  if (last == std::string::npos)
    return false;
  const size_t separator = root.find_last_of(separators, last);
  const size_t start = separator == std::string::npos ? 0 : separator + 1;
  name = root.substr(start, last + 1 - start);
  if (name == "." || name == "..")
    return false;
  if (separator == std::string::npos) {
    parent = ".";
    return true;
  }
  const size_t parentEnd = root.find_last_not_of(separators, separator);
  parent = parentEnd == std::string::npos ? root.substr(0, 1) : root.substr(0, parentEnd + 1);
  // "C:" alone is the drive's working folder, not its root.
  if (parent.back() == ':')
    parent += '/';
  return true;
}

}  // namespace

FindFileWalker::FindFileWalker(fs::FileSystem& fileSystem) : m_fileSystem(fileSystem) {}

void FindFileWalker::Reset() {
  m_error = 0;
  m_errorPath.clear();
  // An abandoned walk would otherwise be resumed after this one, deleting in a tree the caller
  // has moved on from.
  m_frames.clear();
  m_pendingDirectory.reset();
  m_rootParent.reset();
  m_rootName.clear();
  m_rootParentError = 0;
}

int FindFileWalker::Refuse(int win32Error) {
  Reset();
  m_root.clear();
  m_state = WalkState::Ended;
  Record(win32Error);
  return 0;
}

int FindFileWalker::Init(const std::string& root) {
  Reset();
  m_root = root;

  std::unique_ptr<fs::FolderHandle> folder;
  int errnoValue = m_fileSystem.OpenFolderBeneath(root, "", false, folder);
  if (errnoValue == 0)
    HoldRootParent(*folder);
  if (errnoValue != 0 || !PushFrame(root, "", std::move(folder), errnoValue)) {
    m_rootParent.reset();
    m_state = WalkState::Ended;
    if (m_error == 0) {
      m_errorPath = root + "/*";
      m_error = SearchStartError(root, errnoValue);
    }
    return 0;
  }
  m_state = WalkState::FirstPending;
  return 1;
}

int FindFileWalker::Next(std::u16string& relativePath) {
  relativePath.clear();
  for (;;) {
    if (m_pendingDirectory) {
      relativePath = Relative(*m_pendingDirectory);
      m_pendingDirectory.reset();
      return NEXT_DIRECTORY;
    }
    if (m_state == WalkState::FirstPending)
      m_state = WalkState::Walking;
    if (m_state != WalkState::Walking || m_frames.empty())
      return NEXT_END;

    FindFrame& top = m_frames.back();
    if (top.next == top.entries.size()) {
      FinishTopFrame();
      continue;
    }
    const fs::DirEntry entry = top.entries[top.next++];
    if (entry.name == "." || entry.name == "..")
      continue;
    std::string path = top.path + "/" + entry.name;
    std::u16string relative = Relative(path);
    if (relative.size() >= OUTPUT_CAPACITY) {
      // Reporting it cut short would name another entry, and deleting it would remove something
      // the caller was never told about.
      Record(platform::ERROR_INSUFFICIENT_BUFFER);
      continue;
    }
    if (entry.kind == fs::EntryKind::Directory) {
      DescendIntoDirectory(entry.name, path);
      continue;
    }
    if (m_mode == MODE_DELETE)
      Recorded(top.folder->Unlink(entry.name));
    relativePath = std::move(relative);
    return NEXT_FILE;
  }
}

int FindFileWalker::SetMode(int mode) {
  if (mode == MODE_LIST || mode == MODE_DELETE)
    m_mode = mode;
  return mode;
}

int FindFileWalker::SetVersion(int value) {
  m_version = value;
  return value;
}

std::u16string FindFileWalker::DebugText() const {
  if (m_error == 0)
    return {};
  std::u16string text = WideFromNative("error=" + std::to_string(m_error) + " " + m_errorPath);
  if (text.size() >= OUTPUT_CAPACITY)
    text.resize(OUTPUT_CAPACITY - 1);
  return text;
}

void FindFileWalker::HoldRootParent(fs::FolderHandle& root) {
  std::string parentPath;
  if (!SplitRoot(m_root, parentPath, m_rootName)) {
    m_rootParentError = platform::ERROR_INVALID_PARAMETER;
    return;
  }
  // The parent is reached by its path like the root; whether the two opens met the same tree
  // shows in the root's name there holding the folder opened as the root.
  std::unique_ptr<fs::FolderHandle> parent;
  std::unique_ptr<fs::FolderHandle> named;
  fs::FolderIdentity rootIdentity;
  fs::FolderIdentity namedIdentity;
  int errnoValue = m_fileSystem.OpenFolderBeneath(parentPath, "", false, parent);
  if (errnoValue == 0)
    errnoValue = parent->OpenFolder(m_rootName, named);
  if (errnoValue == 0)
    errnoValue = root.Identity(rootIdentity);
  if (errnoValue == 0)
    errnoValue = named->Identity(namedIdentity);
  // Taken as it happens: the system's number is noted for the failure just met only.
  if (errnoValue != 0)
    m_rootParentError = platform::SystemErrorFromErrno(errnoValue);
  else if (!(rootIdentity == namedIdentity))
    m_rootParentError = platform::ERROR_FILE_NOT_FOUND;
  else
    m_rootParent = std::move(parent);
}

bool FindFileWalker::PushFrame(std::string path, std::string name,
                               std::unique_ptr<fs::FolderHandle> folder, int& errnoValue) {
  FindFrame frame;
  errnoValue = folder->List(frame.entries);
  if (errnoValue != 0)
    return false;
  std::sort(frame.entries.begin(), frame.entries.end(),
            [](const fs::DirEntry& a, const fs::DirEntry& b) { return a.name < b.name; });
  frame.path = std::move(path);
  frame.name = std::move(name);
  frame.folder = std::move(folder);
  m_frames.push_back(std::move(frame));
  return true;
}

void FindFileWalker::DescendIntoDirectory(const std::string& name, const std::string& path) {
  // Opened without following a link: a link that has taken the folder's place since the listing
  // is not a folder.
  fs::FolderHandle& parent = *m_frames.back().folder;
  std::unique_ptr<fs::FolderHandle> folder;
  int errnoValue = parent.OpenFolder(name, folder);
  const bool listed = errnoValue == 0 && PushFrame(path, name, std::move(folder), errnoValue);
  if (!listed && m_mode == MODE_DELETE)
    Recorded(parent.RemoveFolder(name));
}

void FindFileWalker::FinishTopFrame() {
  FindFrame finished = std::move(m_frames.back());
  m_frames.pop_back();
  m_pendingDirectory = finished.path;
  // The folder's own handle goes first: Windows does not remove a folder that is held open.
  finished.folder.reset();
  if (!m_frames.empty()) {
    if (m_mode == MODE_DELETE)
      Recorded(m_frames.back().folder->RemoveFolder(finished.name));
    return;
  }
  // The walk is over: its hold on the root's parent ends with it.
  std::unique_ptr<fs::FolderHandle> parent = std::move(m_rootParent);
  if (m_mode != MODE_DELETE)
    return;
  // Not by its path: a folder above it swapped for a link since the start would send the removal
  // elsewhere. A root whose parent was not held stays.
  if (parent)
    Recorded(parent->RemoveFolder(m_rootName));
  else
    Record(m_rootParentError);
}

void FindFileWalker::Recorded(int errnoValue) {
  if (errnoValue != 0)
    Record(platform::SystemErrorFromErrno(errnoValue));
}

void FindFileWalker::Record(int win32Error) {
  if (m_error == 0)
    m_error = win32Error;
}

std::u16string FindFileWalker::Relative(const std::string& path) const {
  // Every path of a walk is built on the root, so the root is always its prefix.
  return WideFromNative(std::string_view(path).substr(m_root.size()));
}

}  // namespace orvyn::installsupport
