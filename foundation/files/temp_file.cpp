/*
 * Gives a writer a new file in the target's own folder and moves it over the target once it is
 * complete. Create sweeps away leftovers of ended processes and opens the file, WriteAll fills it,
 * Commit syncs, closes and renames it, and Discard undoes what was not committed. An empty m_path
 * means there is nothing to remove, which is what protects a committed file from the destructor.
 * The sweep recognises leftovers by the name format of TempNameBeside, so the two must change
 * together.
 */
#include "foundation/files/temp_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string_view>
#include <vector>

#include "foundation/files/file_util.h"
#include "foundation/files/native_path.h"
#include "platform/process/process.h"
#include "platform/process/process_watch.h"

namespace orvyn::foundation::files_detail {
namespace {

// Shared by the threads of the process, so two writers of one target get different names.
std::atomic<unsigned> g_tempCounter{0};

std::string FolderOf(const std::string& nativePath) {
  size_t slash = nativePath.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? std::string("/") : nativePath.substr(0, slash);
}

// What every temporary name beside the target begins with: ".<name>.tmp", the name cut to leave
// room for the suffix within the system's 255-byte limit on a name.
std::string TempPrefixOf(const std::string& nativeTarget) {
  size_t slash = nativeTarget.rfind('/');
  std::string name = slash == std::string::npos ? nativeTarget : nativeTarget.substr(slash + 1);
  // With up to 10 digits each for process id and serial, the longest name is 1 + 200 + 4 + 10 + 1
  // + 10 = 226 bytes.
  if (name.size() > 200)
    name.resize(200);
  return "." + name + ".tmp";
}

// The limit of ten digits keeps std::stoull in WriterOf from throwing on overflow.
bool IsNumber(std::string_view text) {
  return !text.empty() && text.size() <= 10 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process id in a temporary name "<prefix><pid>-<serial>", or 0 when the name is not one.
platform::ProcessId WriterOf(std::string_view entry, std::string_view prefix) {
  // With the prefix ".a.txt.tmp", the entry ".a.txt.tmp512-3" gives 512, while ".a.txt.tmp512" has
  // no dash and gives 0, so the sweep leaves it alone.
  if (entry.substr(0, prefix.size()) != prefix)
    return 0;
  const std::string_view rest = entry.substr(prefix.size());
  const size_t dash = rest.find('-');
  if (dash == std::string_view::npos || !IsNumber(rest.substr(0, dash)) ||
      !IsNumber(rest.substr(dash + 1)))
    return 0;
  const unsigned long long pid = std::stoull(std::string(rest.substr(0, dash)));
  return pid <= 0x3FFFFFFFull ? static_cast<platform::ProcessId>(pid) : 0;
}

}  // namespace

std::string TempNameBeside(const std::string& nativeTarget) {
  size_t slash = nativeTarget.rfind('/');
  std::string folder =
      slash == std::string::npos ? std::string() : nativeTarget.substr(0, slash + 1);
  return folder + TempPrefixOf(nativeTarget) + std::to_string(platform::CurrentProcessId()) + "-" +
         std::to_string(g_tempCounter.fetch_add(1));
}

namespace {

// Whether the entry is a temporary file of the target's that a writer no longer running left.
bool IsStaleTemp(const platform::fs::DirEntry& entry, const std::string& prefix) {
  const platform::ProcessId writer = WriterOf(entry.name, prefix);
  // This process's own are still being written by another of its threads.
  return writer > 0 && writer != platform::CurrentProcessId() &&
         entry.kind == platform::fs::EntryKind::Regular && platform::ProcessHasEnded(writer);
}

}  // namespace

// The sweep is best effort: a folder that can't be listed or an entry that can't be removed is not
// reported.
void RemoveStaleTempsBeside(const std::string& nativeTarget) {
  const std::string folder = FolderOf(nativeTarget);
  const std::string prefix = TempPrefixOf(nativeTarget);
  std::vector<platform::fs::DirEntry> entries;
  if (Fs().ListDirectory(folder, entries) != 0)
    return;
  for (const platform::fs::DirEntry& entry : entries) {
    if (IsStaleTemp(entry, prefix))
      Fs().Unlink(folder + "/" + entry.name);
  }
}

void RemoveStaleTempsIn(platform::fs::FolderHandle& folder, const std::string& name) {
  const std::string prefix = TempPrefixOf(name);
  std::vector<platform::fs::DirEntry> entries;
  if (folder.List(entries) != 0)
    return;
  for (const platform::fs::DirEntry& entry : entries) {
    if (IsStaleTemp(entry, prefix))
      folder.Unlink(entry.name);
  }
}

TempFileBeside::~TempFileBeside() {
  Discard();
}

int TempFileBeside::Create(const std::string& nativeTarget, bool createFolders) {
  Discard();
  RemoveStaleTempsBeside(nativeTarget);
  m_target = nativeTarget;
  size_t slash = nativeTarget.rfind('/');
  std::string prefix =
      slash == std::string::npos ? std::string() : nativeTarget.substr(0, slash + 1);
  bool foldersTried = false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    m_path = TempNameBeside(nativeTarget);
    int rc = Fs().Open(m_path, platform::fs::Access::ReadWrite,
                       platform::fs::Disposition::CreateNew, m_handle);
    if (rc == 0)
      return 0;
    // Someone holds that name already; the next pass draws a new serial.
    if (rc == EEXIST)
      continue;
    // The folders are made at most once, so a second ENOENT is returned instead of tried again.
    if (rc == ENOENT && createFolders && !foldersTried && !prefix.empty()) {
      foldersTried = true;
      if (FileUtil::CreateDirectoryTree(Utf8String(prefix.c_str())))
        continue;
    }
    // Discard would otherwise unlink a path that this object did not create.
    m_path.clear();
    return rc;
  }
  m_path.clear();
  return EEXIST;
}

int TempFileBeside::WriteAll(const void* data, size_t size) {
  if (size == 0)
    return 0;
  size_t done = 0;
  int rc = m_handle->Write(data, size, done);
  if (rc != 0)
    return rc;
  // The handle only comes back short when the disk has no more room.
  return done == size ? 0 : ENOSPC;
}

int TempFileBeside::Commit(bool replace) {
  if (!m_handle)
    return EBADF;
  // The bytes must be on the disk before the rename, or a power loss could leave the target's name
  // on an incomplete file. Close runs even after a failed Sync, and the earlier error is the one
  // returned.
  int rc = m_handle->Sync();
  int closeRc = m_handle->Close();
  m_handle.reset();
  if (rc == 0)
    rc = closeRc;
  if (rc == 0)
    rc = replace ? Fs().Rename(m_path, m_target) : Fs().RenameNoReplace(m_path, m_target);
  if (rc != 0) {
    Discard();
    return rc;
  }
  // The temporary name is gone after the rename, so the destructor has nothing left to remove.
  // Syncing the folder makes the rename itself last; its result does not change the answer.
  m_path.clear();
  Fs().SyncDirectory(FolderOf(m_target));
  return 0;
}

void TempFileBeside::Discard() {
  if (m_handle) {
    m_handle->Close();
    m_handle.reset();
  }
  if (!m_path.empty()) {
    Fs().Unlink(m_path);
    m_path.clear();
  }
}

}  // namespace orvyn::foundation::files_detail
