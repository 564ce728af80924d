#pragma once

// The seam between the file utilities and the operating system. Everything the file layer does to
// disks goes through one FileSystem object, so that tests can put a fault-injecting one in its
// place and show what Linux cannot show on demand (sharing violations, full disks, short writes,
// retries and their waits).
//
// Paths are UTF-8 byte strings with '/' separators. Every operation answers 0 on success or the
// errno value of the failure; nothing touches the global errno of the caller's later calls.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fs/file_times.h"

namespace orvyn::platform::fs {

enum class EntryKind { Missing, Regular, Directory, Symlink, Other };

struct FileStatus {
  EntryKind kind = EntryKind::Missing;
  uint32_t mode = 0;  // permission bits (07777)
  uint64_t size = 0;
  int64_t accessTime = 0;    // seconds since 1970
  int64_t modifiedTime = 0;  // seconds since 1970
};

struct DirEntry {
  std::string name;
  EntryKind kind = EntryKind::Other;  // of the entry itself: links are reported as links
  uint64_t size = 0;
};

struct VolumeInfo {
  uint64_t available = 0;  // bytes the calling user may still write
  uint64_t total = 0;
  uint64_t totalFree = 0;
  uint64_t blockSize = 0;  // allocation unit (fragment size)
  uint64_t freeBlocks = 0;
  uint64_t totalBlocks = 0;
};

// Tells one folder from every other on the system while it is held open.
struct FolderIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FolderIdentity&) const = default;
};

enum class Access { Read, Write, ReadWrite };

enum class Disposition {
  OpenExisting,  // fails when missing
  CreateAlways,  // creates or truncates
  OpenAlways,    // creates when missing, keeps the contents otherwise
  CreateNew,     // fails when it exists
};

enum class SeekOrigin { Begin, Current, End };

// Bytes from one place in memory, written with others as one.
struct WritePiece {
  const void* bytes = nullptr;
  size_t count = 0;
};

class FileHandle {
 public:
  virtual ~FileHandle() = default;  // closes the descriptor when still open
  FileHandle() = default;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  virtual int Read(void* buffer, size_t count, size_t& done) = 0;
  virtual int Write(const void* buffer, size_t count, size_t& done) = 0;
  virtual int Seek(int64_t offset, SeekOrigin origin, int64_t& position) = 0;
  virtual int Sync() = 0;
  virtual int GetSize(uint64_t& size) = 0;
  // Cuts the file to the size, or lengthens it with zeros; the position stays where it was.
  virtual int SetSize(uint64_t size) = 0;
  virtual int Close() = 0;  // reports what a deferred write error the close met
  // Writes the pieces one after another from the offset, the position left where it was; a short
  // count only when the system stops giving room. This one moves the position there and back.
  virtual int WriteAt(const WritePiece* pieces, size_t count, uint64_t offset, size_t& done);
  // Asks the system to start putting the written range on the disk now, without waiting for it;
  // a later flush then has less left to do. A hint: nothing is reported.
  virtual void StartWriteBack(uint64_t /*offset*/, uint64_t /*count*/) {}
  // A second handle of this same open file, for reading, with a position of its own. It is
  // reached through this handle and never by the file's name, so a file put in its place since
  // the open is not the one read. ENOSYS where a handle cannot give one.
  virtual int OpenAgainForReading(std::unique_ptr<FileHandle>& out) {
    out.reset();
    return ENOSYS;
  }
};

// A folder held open by its own handle: the entries in it are reached through the handle, so no
// link met on the way to it can send a later call elsewhere. Names are single components (no '/',
// not empty, "." or ".."; EINVAL otherwise), and a link standing at a name is never followed.
class FolderHandle {
 public:
  virtual ~FolderHandle() = default;
  FolderHandle() = default;
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;

  // A link at the name fails with ELOOP, a folder with EISDIR.
  virtual int Open(const std::string& name, Access access, Disposition disposition,
                   std::unique_ptr<FileHandle>& out) = 0;
  // Describes the entry itself (a link as a link).
  virtual int Status(const std::string& name, FileStatus& out) = 0;
  // Puts the entry 'from' in the place of 'to', replacing a file there.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  virtual int Unlink(const std::string& name) = 0;
  // The folder at the name, held open in its turn: a link there fails with ELOOP, anything but a
  // folder with ENOTDIR.
  virtual int OpenFolder(const std::string& name, std::unique_ptr<FolderHandle>& out) = 0;
  // The entries other than "." and "..", in the order the system gives them.
  virtual int List(std::vector<DirEntry>& out) = 0;
  // Removes the empty folder at the name; a link there is no folder (ENOTDIR).
  virtual int RemoveFolder(const std::string& name) = 0;
  // Makes a folder at the name; EEXIST when anything, a link too, stands there.
  virtual int MakeFolder(const std::string& name) = 0;
  // Sets the entry's times as far as the system lets a program (SetFileTimes); a link's own
  // times, never those of what it points to.
  virtual int SetTimes(const std::string& name, const FileTimes& times) = 0;
  // Which folder this handle holds, wherever it has been moved since.
  virtual int Identity(FolderIdentity& out) = 0;
  // Sets the permission bits of the file at the name (on Windows the write bits are the read-only
  // attribute); a link there fails with ELOOP and is left as it is.
  virtual int SetMode(const std::string& name, uint32_t mode) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual int Open(const std::string& path, Access access, Disposition disposition,
                   std::unique_ptr<FileHandle>& out) = 0;
  // followLinks false describes a link itself (lstat); true describes what it points to.
  virtual int Status(const std::string& path, bool followLinks, FileStatus& out) = 0;
  virtual int SetMode(const std::string& path, uint32_t mode) = 0;
  virtual int SetTimes(const std::string& path, int64_t accessTime, int64_t modifiedTime) = 0;
  virtual int Unlink(const std::string& path) = 0;
  // Atomically puts 'from' in the place of 'to', replacing a file there.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  // Fails with EEXIST when 'to' exists.
  virtual int RenameNoReplace(const std::string& from, const std::string& to) = 0;
  virtual int MakeDirectory(const std::string& path) = 0;
  virtual int RemoveDirectory(const std::string& path) = 0;
  // Entries other than "." and "..", in the order the system gives them.
  virtual int ListDirectory(const std::string& path, std::vector<DirEntry>& out) = 0;
  virtual int SyncDirectory(const std::string& path) = 0;
  virtual int ChangeDirectory(const std::string& path) = 0;
  virtual int ReadLink(const std::string& path, std::string& target) = 0;
  virtual int CreateSymlink(const std::string& target, const std::string& linkPath) = 0;
  virtual int QueryVolume(const std::string& path, VolumeInfo& out) = 0;
  // The existing path with every link, ".", ".." and repeated separator resolved; a relative path
  // is taken from the working folder.
  virtual int ResolvePath(const std::string& path, std::string& out) = 0;
  // The folder where the volume that holds the existing path is mounted, from the mount table.
  virtual int FindMountPoint(const std::string& path, std::string& out) = 0;
  // Opens the folder base/relative without following a link anywhere below base: a link on the
  // way fails with ELOOP. relative is '/'-separated (empty components are passed over, "." and
  // ".." fail with EINVAL); empty, it names base itself. With createFolders the missing folders
  // on the way are made.
  virtual int OpenFolderBeneath(const std::string& base, const std::string& relative,
                                bool createFolders, std::unique_ptr<FolderHandle>& out) = 0;
  // Retries wait through here so that tests can count the waits instead of sitting them out.
  virtual void SleepMs(uint32_t milliseconds) = 0;
};

// The process's file system: the real one unless a test put another in place.
FileSystem& CurrentFileSystem();
FileSystem& RealFileSystem();

// Puts a file system in place for the life of the object (tests set it before any thread starts).
class ScopedFileSystem {
 public:
  explicit ScopedFileSystem(FileSystem& replacement);
  ~ScopedFileSystem();
  ScopedFileSystem(const ScopedFileSystem&) = delete;
  ScopedFileSystem& operator=(const ScopedFileSystem&) = delete;

 private:
  FileSystem* m_previous;
};

}  // namespace orvyn::platform::fs
