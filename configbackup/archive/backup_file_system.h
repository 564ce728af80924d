#pragma once
// The few file operations that the backup archive needs, as one seam: the real file system
// behind it in the tool, an in-memory one in tests. Paths are UTF-8 with '/' separators; every
// operation answers 0 or an errno value.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvyn::configbackup {

// 100-nanosecond intervals since 1 January 1601 UTC, as the archive stores them.
using FileTime = uint64_t;

struct FileTimes {
  FileTime creation = 0;
  FileTime lastAccess = 0;
  FileTime lastWrite = 0;

  friend bool operator==(const FileTimes&, const FileTimes&) = default;
};

enum class EntryType { Missing, File, Folder, Other };

struct EntryInfo {
  EntryType type = EntryType::Missing;
  uint64_t size = 0;
  FileTimes times;
};

struct FolderEntry {
  std::string name;
  EntryType type = EntryType::Other;  // of the entry itself: a link is Other
};

enum class OpenMode {
  ReadExisting,     // read only; fails when missing
  CreateReadWrite,  // a new file for reading and writing; fails when the name exists
};

class BackupFile {
 public:
  virtual ~BackupFile() = default;
  BackupFile() = default;
  BackupFile(const BackupFile&) = delete;
  BackupFile& operator=(const BackupFile&) = delete;

  // Fewer bytes than asked only at the end of the file.
  virtual int Read(void* buffer, size_t count, size_t& done) = 0;
  // All of the bytes or an error; a disk that takes fewer is full (ENOSPC).
  virtual int Write(const void* buffer, size_t count) = 0;
  virtual int Seek(uint64_t position) = 0;
  virtual int GetSize(uint64_t& size) = 0;
  // Pushes what was written through to the disk.
  virtual int Flush() = 0;
  // Reports a write error the system kept back until the close.
  virtual int Close() = 0;
};

// A folder held open: its entries are reached through it by their single names, so a folder that
// is moved or replaced by a link in the meantime sends no call elsewhere, and a link standing at
// a name is never followed.
class BackupFolder {
 public:
  virtual ~BackupFolder() = default;
  BackupFolder() = default;
  BackupFolder(const BackupFolder&) = delete;
  BackupFolder& operator=(const BackupFolder&) = delete;

  // Entries other than "." and "..", in the order the system gives them.
  virtual int List(std::vector<FolderEntry>& out) = 0;
  // The type of the entry itself: a link is Other.
  virtual int TypeOf(const std::string& name, EntryType& out) = 0;
  // A link at the name fails with ELOOP.
  virtual int Open(const std::string& name, OpenMode mode, std::unique_ptr<BackupFile>& out) = 0;
  // The creation time is kept where the system can set it.
  virtual int SetTimes(const std::string& name, const FileTimes& times) = 0;
  // Puts 'from' in the place of 'to' in one step, replacing a file there.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  // Removes anything but a folder: a link goes, what it points to stays.
  virtual int RemoveFile(const std::string& name) = 0;
  // The folder at the name, made when missing; a link there fails with ELOOP, anything else that
  // is not a folder with ENOTDIR.
  virtual int OpenFolder(const std::string& name, std::unique_ptr<BackupFolder>& out) = 0;
};

class BackupFileSystem {
 public:
  virtual ~BackupFileSystem() = default;

  // Holds the folder at the path open; links on the way to it are followed (it is the caller's
  // own folder, however it is reached).
  virtual int OpenFolder(const std::string& path, std::unique_ptr<BackupFolder>& out) = 0;

  // Entries other than "." and "..", in the order the system gives them.
  virtual int ListFolder(const std::string& path, std::vector<FolderEntry>& out) = 0;
  // Follows links, as an open does.
  virtual int GetInfo(const std::string& path, EntryInfo& out) = 0;
  virtual int Open(const std::string& path, OpenMode mode, std::unique_ptr<BackupFile>& out) = 0;
  // Creates the folder and any missing parents; 0 when it already is a folder.
  virtual int MakeFolders(const std::string& path) = 0;
};

}  // namespace orvyn::configbackup
