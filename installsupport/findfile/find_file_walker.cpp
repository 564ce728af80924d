#include "installsupport/findfile/find_file_walker.h"

#include <algorithm>

#include "installsupport/findfile/wide_path.h"
#include "platform/core/win32_error.h"

namespace orvyn::installsupport {
namespace fs = platform::fs;

FindFileWalker::FindFileWalker(fs::FileSystem& fileSystem) : m_fileSystem(fileSystem) {}

int FindFileWalker::Init(const std::string& root) {
  m_error = 0;
  m_errorPath.clear();
  // An abandoned walk would otherwise be resumed after this one, deleting in a tree the caller
  // has moved on from.
  m_frames.clear();
  m_pendingDirectory.reset();
  m_root = root;

  int errnoValue = 0;
  if (!PushFrame(root, errnoValue)) {
    m_state = WalkState::Ended;
    if (m_error == 0) {
      m_errorPath = root + "/*";
      m_error = platform::Win32ErrorFromErrno(errnoValue);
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
      DescendIntoDirectory(path);
      continue;
    }
    if (m_mode == MODE_DELETE)
      DeleteFileRecorded(path);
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

bool FindFileWalker::PushFrame(const std::string& folder, int& errnoValue) {
  FindFrame frame;
  frame.path = folder;
  errnoValue = m_fileSystem.ListDirectory(folder, frame.entries);
  if (errnoValue != 0)
    return false;
  std::sort(frame.entries.begin(), frame.entries.end(),
            [](const fs::DirEntry& a, const fs::DirEntry& b) { return a.name < b.name; });
  m_frames.push_back(std::move(frame));
  return true;
}

void FindFileWalker::DescendIntoDirectory(const std::string& folder) {
  // The listing saw a folder; look again without following links in case a link has taken its
  // place since.
  fs::FileStatus status;
  int errnoValue = m_fileSystem.Status(folder, false, status);
  bool listed = false;
  if (errnoValue == 0 && status.kind == fs::EntryKind::Directory)
    listed = PushFrame(folder, errnoValue);
  if (!listed && m_mode == MODE_DELETE)
    RemoveDirectoryRecorded(folder);
}

void FindFileWalker::FinishTopFrame() {
  m_pendingDirectory = m_frames.back().path;
  if (m_mode == MODE_DELETE)
    RemoveDirectoryRecorded(m_frames.back().path);
  m_frames.pop_back();
}

void FindFileWalker::DeleteFileRecorded(const std::string& path) {
  if (int errnoValue = m_fileSystem.Unlink(path); errnoValue != 0)
    Record(platform::Win32ErrorFromErrno(errnoValue));
}

void FindFileWalker::RemoveDirectoryRecorded(const std::string& path) {
  if (int errnoValue = m_fileSystem.RemoveDirectory(path); errnoValue != 0)
    Record(platform::Win32ErrorFromErrno(errnoValue));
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
