/*
 * Collects the files below a folder, picks those to be checked and works through them one step per
 * call. Load walks the tree, adds up the bytes to hash and queues the same work for the helpers;
 * Step then makes a task for the current file, runs it once per call and moves on when it ends. A
 * failure sets m_failingCode, which stops all later steps, and drops the helpers. The running
 * total is the bytes of finished files plus those of the current task.
 */
#include "patch/engine/file_list_store.h"

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/directory_visitor.h"
#include "foundation/files/file_util.h"
#include "foundation/files/win32_file.h"
#include "patch/engine/arcpack_hash_task.h"
#include "patch/engine/file_info_list_task.h"

namespace orvyn::patch {
namespace {

namespace ecs = foundation::ErrorCodeStack;
using foundation::FileUtil;

class FileListVisitor : public foundation::DirectoryVisitor {
 public:
  FileListVisitor(std::set<Utf8String>& files, size_t prefixLength)
      : m_files(files), m_prefixLength(prefixLength) {}

  bool OnFile(const Utf8String& path, int& count) override {
    ++count;
    // A path no longer than the folder and its separator has no relative part to store.
    if (path.ByteLength() <= m_prefixLength + 1)
      return true;
    Utf8String relative = path.SubstrBytes(m_prefixLength + 1);
    // Stored names use forward slashes, so the filter sees one form whichever separator the walk
    // gave.
    relative.ReplaceByte('\\', '/');
    m_files.insert(relative);
    return true;
  }

  bool OnDirectory(const Utf8String& path, int& count) override {
    // Recurses with the same visitor, so nested files land in the same set with paths relative to
    // the top folder.
    count += FileUtil::WalkDirectory(path, "*", *this);
    return true;
  }

 private:
  std::set<Utf8String>& m_files;
  size_t m_prefixLength;
};

}  // namespace

// A check's task for a file whose task a helper ran ahead: each step is the helper's.
class AheadArcPackTask final : public FileCheckTask {
 public:
  AheadArcPackTask(const Utf8String& fullPath, int32_t prefixLength,
                   std::shared_ptr<FileCheckAhead::Job> job)
      : FileCheckTask(fullPath, prefixLength), m_job(std::move(job)) {}

  bool Run() override {
    // Each call asks for the next recorded step. The step that returns false is the last one
    // recorded, so Run must not be called after it; Step drops the task at that point.
    const ArcPackStep step = m_job->WaitForStep(m_step++);
    m_bytesDone = step.bytesDone;
    m_resultCode = step.resultCode;
    m_failingName = step.failingName;
    return step.more;
  }

 private:
  std::shared_ptr<FileCheckAhead::Job> m_job;
  size_t m_step = 0;
};

FileListStore::FileListStore(unsigned helpers)
    : m_currentFile(m_filesToCheck.end()), m_helpers(helpers) {}

FileListStore::~FileListStore() = default;

bool FileListStore::Load(const Utf8String& checkFolder) {
  m_prefixLength = static_cast<int32_t>(checkFolder.ByteLength());
  m_allFiles.clear();
  m_filesToCheck.clear();
  m_totalBytes = 0;
  // Joins the helpers of an earlier load before new ones are made.
  m_ahead.reset();
  if (m_helpers > 0)
    m_ahead = std::make_unique<FileCheckAhead>(m_helpers);
  FileListVisitor visitor(m_allFiles, checkFolder.ByteLength());
  FileUtil::WalkDirectory(checkFolder, "*", visitor);
  bool result = true;
  for (const Utf8String& relative : m_allFiles) {
    // A filter result of 0 leaves the file out of the check, though it stays in m_allFiles.
    // Without a filter all files are considered.
    if (m_filter && m_filter(relative.CStr()) == 0)
      continue;
    Utf8String full = checkFolder + "/" + relative.CStr();
    foundation::Win32File file;
    uint64_t size = 0;
    if (!file.Open(full, "rb", 0) || !file.GetSize(&size)) {
      // Load goes on after an unreadable file, so it can return false and still leave files to
      // check.
      result = false;
      // A file of the check that cannot be read must fail it, not drop out of it: its task
      // meets the same failure and reports it.
      if (IsArcPackFile(full) || IsFileInfoList(full))
        m_filesToCheck.insert(full);
      // Drops the codes left by the failed open, as the failure is told by the return value.
      ecs::Clear();
      continue;
    }
    file.Close();
    if (IsArcPackFile(full)) {
      m_totalBytes += size;
      m_filesToCheck.insert(full);
      if (m_ahead)
        m_ahead->AddArcPackFile(full, m_prefixLength, size);
    } else if (IsFileInfoList(full)) {
      // Loaded here just for its total and its file names; MakeTask loads the list again when its
      // turn comes.
      FileInfoListTask list(full, m_prefixLength);
      if (!list.Load()) {
        // Kept apart from m_failingCode, so the first Step can push it on the stack of the thread
        // that drives the check.
        m_loadFailureCode = list.GetResultCode();
        m_failingName = list.GetName();
        m_filesToCheck.clear();
        m_currentFile = m_filesToCheck.end();
        m_ahead.reset();
        ecs::Clear();
        return false;
      }
      if (list.TotalSize() != 0) {
        m_totalBytes += list.TotalSize();
        m_filesToCheck.insert(full);
        if (m_ahead) {
          for (const auto& [path, bytes] : list.ListedFiles())
            m_ahead->AddListedFile(path, bytes);
        }
      }
    }
  }
  ecs::Clear();
  if (m_filesToCheck.empty())
    m_ahead.reset();
  m_currentFile = m_filesToCheck.begin();
  m_startNext = !m_filesToCheck.empty();
  m_progress[0] = 0;
  m_progress[1] = m_totalBytes;
  m_task.reset();
  return result;
}

std::unique_ptr<FileCheckTask> FileListStore::MakeTask(const Utf8String& fullPath) {
  // One buffer serves all tasks of the store, which works because only one task exists at a time.
  if (!m_readBuffer)
    m_readBuffer = std::make_unique_for_overwrite<uint8_t[]>(CHECK_READ_PIECE);
  if (IsArcPackFile(fullPath)) {
    if (m_ahead) {
      // No job means no helper started the file, so the task below hashes it on this thread.
      if (auto job = m_ahead->TakeArcPackFile(fullPath))
        return std::make_unique<AheadArcPackTask>(fullPath, m_prefixLength, std::move(job));
    }
    auto task = std::make_unique<ArcPackHashTask>(fullPath, m_prefixLength);
    task->LendReadBuffer(m_readBuffer.get());
    return task;
  }
  // The list gets a plain pointer to the helpers, so m_ahead must stay in place while this task is
  // run. Step resets it only when no task is left.
  auto list = std::make_unique<FileInfoListTask>(fullPath, m_prefixLength);
  list->LendReadBuffer(m_readBuffer.get());
  list->SetAhead(m_ahead.get());
  if (!list->Load()) {
    m_failingCode = list->GetResultCode();
    m_failingName = list->GetName();
    // Null tells Step that the failing code is already set and pushed, so it must not push it
    // again.
    ecs::Push(m_failingCode);
    return nullptr;
  }
  return list;
}

bool FileListStore::Step(uint64_t pair[2]) {
  pair[0] = m_progress[0];
  pair[1] = m_progress[1];
  if (m_loadFailureCode != 0) {
    // A list that could not be loaded ends the check at once with its code.
    m_ahead.reset();
    m_failingCode = m_loadFailureCode;
    // Cleared once handed over; from now on m_failingCode keeps Step returning false without
    // pushing the code twice.
    m_loadFailureCode = 0;
    ecs::Push(m_failingCode);
    return false;
  }
  if (m_failingCode != 0)
    return false;
  if (m_startNext && m_currentFile != m_filesToCheck.end()) {
    m_task = MakeTask(*m_currentFile);
    if (!m_task) {
      m_ahead.reset();
      return false;
    }
    m_startNext = false;
  }
  // Without a task there was nothing to start, as with an empty set, where this returns false and
  // the check ends with code 0.
  if (!m_task)
    return m_currentFile != m_filesToCheck.end();
  if (m_task->Run()) {
    // The task counts from 0 for its own file: with 300 bytes finished and 50 done in this one,
    // the progress is 350.
    m_progress[0] = m_task->GetBytesDone() + m_finishedBytes;
    pair[0] = m_progress[0];
    return true;
  }
  int32_t code = m_task->GetResultCode();
  m_failingName = m_task->GetName();
  // Added before the task is destroyed, so the next file's count continues from here.
  m_finishedBytes += m_task->GetBytesDone();
  m_progress[0] = m_finishedBytes;
  m_task.reset();
  if (code != 0) {
    // The check ends at its first failure: nothing after it is read any more.
    m_ahead.reset();
    m_failingCode = code;
    ecs::Push(code);
    return false;
  }
  // The next file's task is made on the next call, so ending one file and starting another never
  // share a step.
  m_startNext = true;
  ++m_currentFile;
  // Filled again because the values copied at the top predate this step.
  pair[0] = m_progress[0];
  pair[1] = m_progress[1];
  if (m_currentFile == m_filesToCheck.end())
    m_ahead.reset();
  return m_currentFile != m_filesToCheck.end();
}

}  // namespace orvyn::patch
