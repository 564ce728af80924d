/*
 * Parses a list of file names, sizes and SHA-1 digests, then checks the named files against it in
 * small steps. Load must succeed first; it fills the map and sets the cursor on its first entry.
 * Each Run call then either reads one piece of the current file or, once all its bytes are in,
 * compares the digest and moves on. The bytes come from a helper's job when one was started for
 * the file, and otherwise from the task's own reads and hash.
 */
#include "patch/engine/file_info_list_task.h"

#include <algorithm>
#include <cstring>

#include "foundation/files/contained_path.h"
#include "foundation/files/file_util.h"
#include "foundation/files/path_util.h"
#include "patch/engine/byte_order.h"
#include "patch/engine/engine_codes.h"

namespace orvyn::patch {
namespace {

using foundation::FileUtil;
using foundation::Win32File;

uint32_t Field32(const uint8_t* p, bool bigEndian) {
  return bigEndian ? LoadBe32(p) : LoadLe32(p);
}

}  // namespace

// The cursor starts at the end, so Run without a loaded list returns false at once.
FileInfoListTask::FileInfoListTask(const Utf8String& fullPath, int32_t prefixLength)
    : FileCheckTask(fullPath, prefixLength), m_current(m_entries.end()) {
  m_sha.Reset();
  m_listFolder = foundation::PathUtil::GetDirectoryNoSlash(fullPath);
}

FileInfoListTask::~FileInfoListTask() = default;

bool FileInfoListTask::Load() {
  m_entries.clear();
  Win32File file;
  if (!file.Open(m_fullPath, "rb", 0))
    return Fail(ERR_LIST_OPEN, m_relativePath);
  uint64_t got = 0;
  if (!file.Read(m_header, sizeof m_header, &got) || got != sizeof m_header) {
    return Fail(ERR_LIST_HEADER_SHORT, m_relativePath);
  }
  // This byte decides the byte order of the offset and length below and of the size in each entry.
  bool bigEndian = m_header[16] == 1;
  if (m_header[17] != 0)
    return Fail(ERR_LIST_HEADER_FLAG, m_relativePath);
  uint32_t entriesOffset = Field32(m_header + 24, bigEndian);
  uint32_t entriesBytes = Field32(m_header + 28, bigEndian);
  int64_t position = 0;
  if (!file.Seek(entriesOffset, Win32File::SEEK_ORIGIN_BEGIN, &position) ||
      position != static_cast<int64_t>(entriesOffset)) {
    return Fail(ERR_LIST_SEEK, m_relativePath);
  }
  // Keeps the loop on whole entries: 960 bytes are 10 entries, 961 are refused. It also lets the
  // counter land exactly on the length instead of passing it.
  if (entriesBytes % FILE_INFO_ENTRY_SIZE != 0)
    return Fail(ERR_LIST_BAD_ENTRY, m_relativePath);
  for (uint32_t consumed = 0; consumed < entriesBytes; consumed += FILE_INFO_ENTRY_SIZE) {
    uint8_t raw[FILE_INFO_ENTRY_SIZE];
    if (!file.Read(raw, sizeof raw, &got) || got != sizeof raw) {
      return Fail(ERR_LIST_ENTRY_SHORT, m_relativePath);
    }
    FileInfoEntry entry;
    // Layout of an entry: size in bytes 0 to 7, name in 8 to 71, SHA-1 in 72 to 91. The last 4
    // bytes are not looked at.
    entry.size = bigEndian ? LoadBe64(raw) : LoadLe64(raw);
    std::memcpy(entry.sha1, raw + 72, 20);
    // The name is built from a plain char pointer below, so its 64 bytes must hold the terminator.
    const void* nul = std::memchr(raw + 8, 0, 64);
    if (nul == nullptr || entry.size > FILE_INFO_MAX_SIZE) {
      return Fail(ERR_LIST_BAD_ENTRY, m_relativePath);
    }
    Utf8String name(reinterpret_cast<const char*>(raw + 8));
    // Names point below the list's folder only.
    Utf8String joined;
    if (!foundation::JoinContainedPath(m_listFolder, name, joined)) {
      return Fail(ERR_LIST_BAD_ENTRY, name.IsEmpty() ? m_relativePath : name);
    }
    // When a name appears twice, emplace keeps the first entry.
    m_entries.emplace(name, entry);
  }
  m_current = m_entries.begin();
  m_bytesRead = 0;
  m_sha.Reset();
  return true;
}

uint64_t FileInfoListTask::TotalSize() const {
  uint64_t total = 0;
  for (const auto& [name, entry] : m_entries)
    total += entry.size;
  return total;
}

std::vector<std::pair<Utf8String, uint64_t>> FileInfoListTask::ListedFiles() const {
  std::vector<std::pair<Utf8String, uint64_t>> files;
  for (const auto& [name, entry] : m_entries) {
    Utf8String path;
    // Empty files have no bytes to read ahead; Run checks them by itself.
    if (entry.size != 0 && foundation::JoinContainedPath(m_listFolder, name, path))
      files.emplace_back(path, entry.size);
  }
  return files;
}

bool FileInfoListTask::FailEntry(int32_t code) {
  m_entryFile.Close();
  m_aheadJob.reset();
  // Reports the entry under the cursor, so the cursor must not be at the end.
  return Fail(code, m_current->first);
}

bool FileInfoListTask::ReadPiece(const Utf8String& path, uint32_t piece) {
  const uint64_t size = m_current->second.size;
  // A job is asked for only at a file's first piece, so one file's bytes are never split between a
  // helper's hash and m_sha.
  if (m_bytesRead == 0 && m_ahead != nullptr)
    m_aheadJob = m_ahead->TakeListedFile(path, size);
  if (m_aheadJob) {
    const ListedFileRecord record = m_aheadJob->WaitForBytes(m_bytesRead + piece);
    // Whether the helper's file was sized is settled before its first piece is reported. The
    // fallback below therefore happens with m_entryFile still at its start and m_sha still empty.
    if (record.sized) {
      if (record.wholeBytes < m_bytesRead + piece)
        return FailEntry(ERR_LIST_FILE_SHORT);
      m_bytesRead += piece;
      m_bytesDone += piece;
      return true;
    }
    // The helper found the file otherwise than the check did: the check reads it itself.
    m_aheadJob.reset();
  }
  uint8_t* buffer = ReadBuffer();
  uint64_t got = 0;
  if (!m_entryFile.Read(buffer, piece, &got) || got != piece) {
    return FailEntry(ERR_LIST_FILE_SHORT);
  }
  m_bytesRead += piece;
  m_bytesDone += piece;
  m_sha.Input(buffer, piece);
  return true;
}

bool FileInfoListTask::Run() {
  if (m_current == m_entries.end())
    return false;
  const FileInfoEntry& entry = m_current->second;
  Utf8String path;
  if (!foundation::JoinContainedPath(m_listFolder, m_current->first, path)) {
    return FailEntry(ERR_LIST_BAD_ENTRY);
  }
  // The comparison takes a call of its own after the last piece. A file of 600000 bytes needs
  // three calls: 524288 bytes, 75712 bytes, then the digest. An empty file arrives here on its
  // first call.
  if (m_bytesRead == entry.size) {
    if (entry.size == 0) {
      Win32File empty;
      uint64_t size = 0;
      if (!empty.Open(path, "rb", 0) || !empty.GetSize(&size)) {
        return FailEntry(ERR_LIST_EMPTY_FILE_OPEN);
      }
      if (size != 0)
        return FailEntry(ERR_LIST_EMPTY_FILE_NOT_EMPTY);
      // Nothing is fed in, so the digest taken below is that of empty input, and the entry must
      // carry that one.
      m_sha.Reset();
    } else {
      m_entryFile.Close();
    }
    uint8_t digest[20];
    if (m_aheadJob) {
      // Asking for the full size waits until the helper has stored the digest.
      std::memcpy(digest, m_aheadJob->WaitForBytes(entry.size).digest, sizeof digest);
      m_aheadJob.reset();
    } else {
      m_sha.Result(digest);
    }
    if (std::memcmp(digest, entry.sha1, 20) != 0)
      return FailEntry(ERR_LIST_FILE_HASH);
    // Zero marks the next entry as not yet opened. m_bytesDone is left alone, as it counts across
    // the whole list.
    m_bytesRead = 0;
    m_sha.Reset();
    ++m_current;
    return true;
  }
  if (m_bytesRead == 0) {
    // These tests run even when a helper has the file, so a missing file, a failed open and a
    // wrong size give the same codes either way.
    if (!FileUtil::IsFile(path))
      return FailEntry(ERR_LIST_FILE_MISSING);
    uint64_t size = 0;
    if (!m_entryFile.Open(path, "rb", 0))
      return FailEntry(ERR_LIST_FILE_OPEN);
    if (!m_entryFile.GetSize(&size))
      return FailEntry(ERR_LIST_FILE_OPEN);
    if (size != entry.size)
      return FailEntry(ERR_LIST_FILE_SIZE);
    m_sha.Reset();
  }
  uint32_t piece =
      static_cast<uint32_t>(std::min<uint64_t>(entry.size - m_bytesRead, CHECK_READ_PIECE));
  return ReadPiece(path, piece);
}

}  // namespace orvyn::patch
