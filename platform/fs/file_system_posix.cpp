/*
 * Carries out file and folder operations with Linux system calls and reports failures as errno
 * values, with 0 for success. Opening by path or from a folder handle ends in the same adoption
 * step, which refuses folders, settles the blocking mode and wraps the descriptor in a handle that
 * owns it. Folder handles work on single names relative to a held descriptor, so a path changed by
 * another program does not redirect them. Reaching such a folder goes down one name at a time
 * without following links below the base. The path-based calls resolve the whole path anew each
 * time.
 */
#include "platform/fs/native_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/beneath_names.h"
#include "platform/fs/mount_table.h"

namespace orvyn::platform::fs {
namespace {

// Must run straight after the failed call, before anything else can change errno. The EIO fallback
// keeps a failure from coming back as 0, which callers read as success.
int LastError() {
  return errno != 0 ? errno : EIO;
}

// Symlink can come out only when the mode was read without following links. Pipes, sockets and
// devices all end up as Other.
EntryKind KindOf(mode_t mode) {
  if (S_ISREG(mode))
    return EntryKind::Regular;
  if (S_ISDIR(mode))
    return EntryKind::Directory;
  if (S_ISLNK(mode))
    return EntryKind::Symlink;
  return EntryKind::Other;
}

// Owns one descriptor from construction until Close or destruction, whichever comes first. Read,
// Write and Seek share the descriptor's file position; WriteAt neither uses nor moves it.
class PosixFileHandle final : public FileHandle {
  // Bounds the vector array on the stack, so a longer list is split: 150 pieces need at least
  // three calls, of 64, 64 and 22.
  static constexpr size_t IOV_MAX_PIECES = 64;

 public:
  explicit PosixFileHandle(int fd) : m_fd(fd) {}
  ~PosixFileHandle() override { Close(); }

  // Makes a single successful read, so fewer bytes than asked for is normal. A return of 0 with
  // done at 0 means the end of the file when count was not 0.
  int Read(void* buffer, size_t count, size_t& done) override {
    done = 0;
    for (;;) {
      ssize_t n = ::read(m_fd, buffer, count);
      if (n >= 0) {
        done = static_cast<size_t>(n);
        return 0;
      }
      if (errno != EINTR)
        return LastError();
    }
  }

  // One write as the caller asked for it may take several system calls; a short count is
  // returned only when the system stops giving room.
  int Write(const void* buffer, size_t count, size_t& done) override {
    // Kept up to date during the loop, so after an error it still tells how many bytes went out
    // before it.
    done = 0;
    const char* bytes = static_cast<const char*>(buffer);
    while (done < count) {
      ssize_t n = ::write(m_fd, bytes + done, count - done);
      if (n < 0) {
        if (errno == EINTR)
          continue;
        return LastError();
      }
      // Without this stop, a call that accepts nothing would be repeated forever.
      if (n == 0)
        break;
      done += static_cast<size_t>(n);
    }
    return 0;
  }

  // One gathered positioned call per round: no seeks, and pieces from several buffers reach the
  // page cache as the one range they make.
  int WriteAt(const WritePiece* pieces, size_t count, uint64_t offset, size_t& done) override {
    done = 0;
    // A larger offset would turn negative in the cast to off_t, so it is refused before anything
    // is written.
    if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
      return EINVAL;
    iovec vectors[IOV_MAX_PIECES];
    // Progress is kept as a piece index plus the bytes done within it. With pieces of 10, 20 and
    // 30 bytes and a call that writes 25, piece 0 is used up, 15 bytes remain to account for, and
    // first becomes 1 with skip 15. The next round sends 5 and 30 bytes at offset + 25.
    size_t first = 0;
    size_t skip = 0;  // bytes of pieces[first] already written
    while (first < count) {
      size_t n = 0;
      for (size_t i = first; i < count && n < IOV_MAX_PIECES; ++i, ++n) {
        // Only the first piece of a round can be partly written; later ones start at their
        // beginning.
        const size_t from = i == first ? skip : 0;
        // The iovec field is not const, but pwritev only reads from it.
        vectors[n].iov_base = const_cast<char*>(static_cast<const char*>(pieces[i].bytes) + from);
        vectors[n].iov_len = pieces[i].count - from;
      }
      const ssize_t put =
          ::pwritev(m_fd, vectors, static_cast<int>(n), static_cast<off_t>(offset + done));
      if (put < 0) {
        if (errno == EINTR)
          continue;
        return LastError();
      }
      if (put == 0)
        break;
      done += static_cast<size_t>(put);
      size_t left = static_cast<size_t>(put);
      // The comparison includes equality so that a piece finished exactly is passed, and so are
      // empty pieces right after it.
      while (first < count && left >= pieces[first].count - skip) {
        left -= pieces[first].count - skip;
        skip = 0;
        ++first;
      }
      // Added rather than assigned, because one piece can be cut short more than once: 40 bytes
      // and then 30 of a 100-byte piece give a skip of 70.
      skip += left;
    }
    return 0;
  }

  // A hint that starts writing dirty pages and promises nothing about durability, so its result is
  // ignored and Sync is still needed. A count of 0 reaches to the end of the file.
  void StartWriteBack(uint64_t offset, uint64_t count) override {
    ::sync_file_range(m_fd, static_cast<off_t>(offset), static_cast<off_t>(count),
                      SYNC_FILE_RANGE_WRITE);
  }

  // The descriptor's own entry in /proc names the open file itself, whatever its path is now.
  int OpenAgainForReading(std::unique_ptr<FileHandle>& out) override {
    out.reset();
    // A fresh open has its own file position, which dup would share with this handle. Access is
    // checked again, so a handle that can write may still be refused here.
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    int fd;
    do {
      fd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
      return LastError();
    out = std::make_unique<PosixFileHandle>(fd);
    return 0;
  }

  // The new position is stored only on success. Negative offsets are valid from the current
  // position or the end, but a result before the start of the file fails.
  int Seek(int64_t offset, SeekOrigin origin, int64_t& position) override {
    int whence = origin == SeekOrigin::Begin     ? SEEK_SET
                 : origin == SeekOrigin::Current ? SEEK_CUR
                                                 : SEEK_END;
    off_t result = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (result < 0)
      return LastError();
    position = static_cast<int64_t>(result);
    return 0;
  }

  // Covers the file's data and metadata, not its name in the folder; a new or renamed entry needs
  // SyncDirectory as well.
  int Sync() override { return ::fsync(m_fd) == 0 ? 0 : LastError(); }

  int GetSize(uint64_t& size) override {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
      return LastError();
    size = static_cast<uint64_t>(st.st_size);
    return 0;
  }

  // Growing the file fills the new range with zeros. The file position stays where it was, so
  // after shrinking it may lie beyond the end.
  int SetSize(uint64_t size) override {
    if (size > static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
      return EFBIG;
    for (;;) {
      if (::ftruncate(m_fd, static_cast<off_t>(size)) == 0)
        return 0;
      if (errno != EINTR)
        return LastError();
    }
  }

  int Close() override {
    if (m_fd < 0)
      return 0;
    // The member is cleared before the close, so a second call, including the one from the
    // destructor, cannot close a number the system has since given to another file.
    int fd = m_fd;
    m_fd = -1;
    // A close interrupted on Linux has still released the descriptor; retrying would be wrong.
    if (::close(fd) != 0 && errno != EINTR)
      return LastError();
    return 0;
  }

 private:
  int m_fd;
};

// CreateAlways empties an existing file, OpenAlways keeps its contents, and CreateNew fails with
// EEXIST if the name is taken, even by a link. O_CLOEXEC keeps the descriptor from programs
// started later.
int OpenFlags(Access access, Disposition disposition) {
  int flags = O_CLOEXEC;
  // The access mode is one value out of three rather than a set of bits, so exactly one is chosen.
  flags |= access == Access::Read ? O_RDONLY : access == Access::Write ? O_WRONLY : O_RDWR;
  switch (disposition) {
    case Disposition::OpenExisting:
      break;
    case Disposition::CreateAlways:
      flags |= O_CREAT | O_TRUNC;
      break;
    case Disposition::OpenAlways:
      flags |= O_CREAT;
      break;
    case Disposition::CreateNew:
      flags |= O_CREAT | O_EXCL;
      break;
  }
  // Opened without blocking so that a pipe met in a folder cannot hang the caller.
  return flags | O_NONBLOCK;
}

// Takes a descriptor opened with OpenFlags into a handle: a folder is not a file, and reads and
// writes of anything but a regular file (which never waits on the flag) block again.
int AdoptOpened(int fd, std::unique_ptr<FileHandle>& out, Disposition disposition) {
  // Relies on errno still being that of the caller's open, so nothing that could change it may
  // come between the two.
  if (fd < 0)
    return LastError();
  // A file the open itself created is a new regular file: nothing to look at.
  if (disposition == Disposition::CreateNew) {
    out = std::make_unique<PosixFileHandle>(fd);
    return 0;
  }
  struct stat st {};
  const bool known = ::fstat(fd, &st) == 0;
  // A folder opens for reading under POSIX; as a file it is not one.
  if (known && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return EISDIR;
  }
  // If fstat failed, the type is unknown and the flag is cleared as for a pipe; the file is still
  // handed out.
  if (!known || !S_ISREG(st.st_mode)) {
    // F_SETFL replaces the status flags as a whole, so the current ones are read first to keep the
    // others, such as append mode.
    int status = ::fcntl(fd, F_GETFL);
    if (status >= 0)
      ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  }
  out = std::make_unique<PosixFileHandle>(fd);
  return 0;
}

// Keeps folder operations to direct children. A slash would let a name lead elsewhere, and an
// embedded null would cut it short at c_str(), so that "a\0b" would act on "a".
bool IsSingleName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Declared early because the folder handle calls both. The later unnamed namespace block is the
// same namespace, so the definition there matches.
int OpenChildFolder(int parent, const std::string& name, bool create, int& out);
int ListOpenedFolder(int fd, std::vector<DirEntry>& out);

// Owns an open folder descriptor for its whole life. Methods that take a name check it first and
// then resolve it against the descriptor, so renaming the folder does not change where they act.
class PosixFolderHandle final : public FolderHandle {
 public:
  explicit PosixFolderHandle(int fd) : m_fd(fd) {}
  ~PosixFolderHandle() override { ::close(m_fd); }

  int Open(const std::string& name, Access access, Disposition disposition,
           std::unique_ptr<FileHandle>& out) override {
    out.reset();
    if (!IsSingleName(name))
      return EINVAL;
    int fd;
    do {
      // O_NOFOLLOW guards just the last component, which is enough here because a single name has
      // no other. The umask still reduces 0666 for a created file.
      fd = ::openat(m_fd, name.c_str(), OpenFlags(access, disposition) | O_NOFOLLOW, 0666);
    } while (fd < 0 && errno == EINTR);
    return AdoptOpened(fd, out, disposition);
  }

  int Status(const std::string& name, FileStatus& out) override {
    out = FileStatus{};
    if (!IsSingleName(name))
      return EINVAL;
    struct stat st {};
    if (::fstatat(m_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return LastError();
    out.kind = KindOf(st.st_mode);
    // The mask drops the file type and keeps permissions with the setuid, setgid and sticky bits:
    // 0100644 becomes 0644.
    out.mode = static_cast<uint32_t>(st.st_mode & 07777);
    out.size = static_cast<uint64_t>(st.st_size);
    out.accessTime = static_cast<int64_t>(st.st_atim.tv_sec);
    out.modifiedTime = static_cast<int64_t>(st.st_mtim.tv_sec);
    return 0;
  }

  // Both names are in this folder, and an existing target file is replaced in one step.
  int Rename(const std::string& from, const std::string& to) override {
    if (!IsSingleName(from) || !IsSingleName(to))
      return EINVAL;
    return ::renameat(m_fd, from.c_str(), m_fd, to.c_str()) == 0 ? 0 : LastError();
  }

  int Unlink(const std::string& name) override {
    if (!IsSingleName(name))
      return EINVAL;
    return ::unlinkat(m_fd, name.c_str(), 0) == 0 ? 0 : LastError();
  }

  int OpenFolder(const std::string& name, std::unique_ptr<FolderHandle>& out) override {
    out.reset();
    if (!IsSingleName(name))
      return EINVAL;
    int fd = -1;
    // Without create, a missing folder comes back as ENOENT. On success the descriptor passes to
    // the new handle.
    if (int rc = OpenChildFolder(m_fd, name, false, fd); rc != 0)
      return rc;
    out = std::make_unique<PosixFolderHandle>(fd);
    return 0;
  }

  int List(std::vector<DirEntry>& out) override {
    out.clear();
    // A description of its own, so that reading it moves no position of this handle.
    const int fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
      return LastError();
    // The callee closes the descriptor on success and failure alike, so closing it here too would
    // be wrong.
    return ListOpenedFolder(fd, out);
  }

  // AT_REMOVEDIR gives rmdir behaviour: the folder must be empty, and a link to a folder is
  // refused.
  int RemoveFolder(const std::string& name) override {
    if (!IsSingleName(name))
      return EINVAL;
    return ::unlinkat(m_fd, name.c_str(), AT_REMOVEDIR) == 0 ? 0 : LastError();
  }

  // An existing entry is an error here, whereas OpenChildFolder accepts a folder that is already
  // there.
  int MakeFolder(const std::string& name) override {
    if (!IsSingleName(name))
      return EINVAL;
    return ::mkdirat(m_fd, name.c_str(), 0777) == 0 ? 0 : LastError();
  }

  int SetTimes(const std::string& name, const FileTimes& times) override {
    if (!IsSingleName(name))
      return EINVAL;
    // utimensat expects access time first, then modification time. The remainder keeps nanoseconds
    // under one second, which also keeps them clear of the special values UTIME_NOW and
    // UTIME_OMIT.
    const struct timespec stamps[2] = {
        {static_cast<time_t>(times.lastAccess.seconds),
         static_cast<long>(times.lastAccess.nanoseconds % 1000000000u)},
        {static_cast<time_t>(times.lastWrite.seconds),
         static_cast<long>(times.lastWrite.nanoseconds % 1000000000u)}};
    return ::utimensat(m_fd, name.c_str(), stamps, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : LastError();
  }

  // Inode numbers are unique only within one device, so compare both fields together.
  int Identity(FolderIdentity& out) override {
    out = FolderIdentity{};
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
      return LastError();
    out.volume = static_cast<uint64_t>(st.st_dev);
    out.index = static_cast<uint64_t>(st.st_ino);
    return 0;
  }

  // Through a descriptor of the file itself: a path-based change would follow a link put there.
  int SetMode(const std::string& name, uint32_t mode) override {
    if (!IsSingleName(name))
      return EINVAL;
    int fd;
    do {
      // fchmod needs a descriptor opened for real, so the caller must be able to read the file.
      // O_NONBLOCK keeps a pipe without a writer from stalling the open.
      fd = ::openat(m_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
      return LastError();
    // The result is taken before the close, which could overwrite errno.
    const int rc = ::fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0 ? 0 : LastError();
    ::close(fd);
    return rc;
  }

 private:
  int m_fd;
};

// One step down from a folder descriptor, never through a link; makes the folder when asked.
int OpenChildFolder(int parent, const std::string& name, bool create, int& out) {
  // The first round opens and, if the folder is missing and wanted, creates it; the second opens
  // what is there now. If it has vanished again, ENOENT is returned rather than trying on.
  for (int attempt = 0; attempt < 2; ++attempt) {
    out = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (out >= 0)
      return 0;
    int error = LastError();
    if (error == ENOTDIR) {
      // O_DIRECTORY reports a link as "not a folder"; say what it is.
      struct stat st {};
      if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        return ELOOP;
      return ENOTDIR;
    }
    if (error != ENOENT || !create || attempt > 0)
      return error;
    // EEXIST means another program made the entry in between. That is accepted because the second
    // open still checks that it is a folder and not a link.
    if (::mkdirat(parent, name.c_str(), 0777) != 0 && errno != EEXIST)
      return LastError();
  }
  return ENOENT;
}

}  // namespace

// Steps through the names one by one, since O_NOFOLLOW on a joined path would cover only its last
// component. For names a and b it opens the base, a from the base, then b from a. With no names
// the handle is for the base itself. Folders created before a later step fails are left in place.
int NativeFileSystem::OpenFolderBeneath(const std::string& base, const std::string& relative,
                                        bool createFolders, std::unique_ptr<FolderHandle>& out) {
  out.reset();
  std::vector<std::string> names;
  if (int rc = NamesBeneath(relative, IsSingleName, names))
    return rc;
  // The base is the caller's own folder: how it is reached is not in question.
  int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return LastError();
  for (const std::string& name : names) {
    // One descriptor is open at the start of each round. The parent is closed whether or not the
    // step worked, as the child's descriptor does not depend on it.
    int child = -1;
    int rc = OpenChildFolder(fd, name, createFolders, child);
    ::close(fd);
    if (rc != 0)
      return rc;
    fd = child;
  }
  out = std::make_unique<PosixFolderHandle>(fd);
  return 0;
}

// Follows links, unlike opening through a folder handle, except that CreateNew refuses a link as
// the last name.
int NativeFileSystem::Open(const std::string& path, Access access, Disposition disposition,
                           std::unique_ptr<FileHandle>& out) {
  out.reset();
  int fd;
  do {
    fd = ::open(path.c_str(), OpenFlags(access, disposition), 0666);
  } while (fd < 0 && errno == EINTR);
  return AdoptOpened(fd, out, disposition);
}

int NativeFileSystem::Status(const std::string& path, bool followLinks, FileStatus& out) {
  out = FileStatus{};
  struct stat st {};
  // Following a link whose target is missing fails with ENOENT, while lstat still describes the
  // link.
  int rc = followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
  if (rc != 0)
    return LastError();
  out.kind = KindOf(st.st_mode);
  out.mode = static_cast<uint32_t>(st.st_mode & 07777);
  out.size = static_cast<uint64_t>(st.st_size);
  out.accessTime = static_cast<int64_t>(st.st_atim.tv_sec);
  out.modifiedTime = static_cast<int64_t>(st.st_mtim.tv_sec);
  return 0;
}

// Acts on a link's target, whereas the folder handle's SetMode refuses links.
int NativeFileSystem::SetMode(const std::string& path, uint32_t mode) {
  return ::chmod(path.c_str(), static_cast<mode_t>(mode)) == 0 ? 0 : LastError();
}

int NativeFileSystem::SetTimes(const std::string& path, int64_t accessTime, int64_t modifiedTime) {
  // Zero-initialised, so both times fall on whole seconds. The flag value 0 below makes the change
  // apply to a link's target.
  struct timespec times[2] = {};
  times[0].tv_sec = static_cast<time_t>(accessTime);
  times[1].tv_sec = static_cast<time_t>(modifiedTime);
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0 ? 0 : LastError();
}

// Removes a link itself, not its target. Handles already open on the file keep working.
int NativeFileSystem::Unlink(const std::string& path) {
  return ::unlink(path.c_str()) == 0 ? 0 : LastError();
}

// Replaces an existing target file. A move to another file system fails with EXDEV, and nothing is
// copied instead.
int NativeFileSystem::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : LastError();
}

int NativeFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  int error = LastError();
  // EINVAL and ENOSYS can mean that the flag or the call is not supported, so the fallback is
  // tried. Other errors, EEXIST among them, are the final answer.
  if (error != EINVAL && error != ENOSYS)
    return error;
  // Some file systems lack the flag; a hard link gives the same no-replace guarantee for files.
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0)
    return LastError();
  // Folders cannot be hard-linked, so they take a branch of their own.
  if (S_ISDIR(st.st_mode)) {
    if (::lstat(to.c_str(), &st) == 0)
      return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : LastError();
  }
  // Fails with EEXIST if the target name is taken. Once it succeeds, both names refer to the same
  // file until the old one is removed.
  if (::link(from.c_str(), to.c_str()) != 0)
    return LastError();
  if (::unlink(from.c_str()) != 0) {
    // Saved before the cleanup, which may change errno. Removing the new name again leaves the
    // file under its old name, as before the call.
    int unlinkError = LastError();
    ::unlink(to.c_str());
    return unlinkError;
  }
  return 0;
}

int NativeFileSystem::MakeDirectory(const std::string& path) {
  return ::mkdir(path.c_str(), 0777) == 0 ? 0 : LastError();
}

int NativeFileSystem::RemoveDirectory(const std::string& path) {
  return ::rmdir(path.c_str()) == 0 ? 0 : LastError();
}

int NativeFileSystem::ListDirectory(const std::string& path, std::vector<DirEntry>& out) {
  out.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return LastError();
  return ListOpenedFolder(fd, out);
}

namespace {

// Takes the folder's descriptor and closes it.
int ListOpenedFolder(int fd, std::vector<DirEntry>& out) {
  // On success the stream owns the descriptor and closedir releases it; only when this fails must
  // it be closed by hand.
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    int error = LastError();
    ::close(fd);
    return error;
  }
  int error = 0;
  for (;;) {
    // readdir returns null both at the end and on error, and only errno tells them apart. It is
    // cleared every round because the fstatat below may have left a value in it.
    errno = 0;
    struct dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      // Entries gathered before the error stay in the list, so a failed call can still leave a
      // partial result.
      if (errno != 0)
        error = errno;
      break;
    }
    std::string name = entry->d_name;
    if (name == "." || name == "..")
      continue;
    DirEntry item;
    item.name = name;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      item.kind = KindOf(st.st_mode);
      item.size = static_cast<uint64_t>(st.st_size);
    } else if (errno == ENOENT) {
      continue;  // gone between the listing and the look
    } else {
      // The entry exists but could not be examined, so its kind comes from the listing and its
      // size is not filled in. Types other than folder and link, DT_UNKNOWN included, count as
      // regular.
      item.kind = entry->d_type == DT_DIR   ? EntryKind::Directory
                  : entry->d_type == DT_LNK ? EntryKind::Symlink
                                            : EntryKind::Regular;
    }
    out.push_back(std::move(item));
  }
  ::closedir(dir);
  return error;
}

}  // namespace

// Makes created, renamed or removed names in the folder durable, which syncing the files
// themselves does not ensure.
int NativeFileSystem::SyncDirectory(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return LastError();
  int rc = ::fsync(fd) == 0 ? 0 : LastError();
  ::close(fd);
  // Some file systems refuse to sync a folder; the rename is still in place.
  return rc == EINVAL ? 0 : rc;
}

// The working directory belongs to the whole process, so this changes how relative paths resolve
// in every thread.
int NativeFileSystem::ChangeDirectory(const std::string& path) {
  return ::chdir(path.c_str()) == 0 ? 0 : LastError();
}

int NativeFileSystem::ReadLink(const std::string& path, std::string& target) {
  target.clear();
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0)
      return LastError();
    // readlink cuts a long target without saying so, and a full buffer may therefore be
    // incomplete. A 300-byte target fills the first 256 bytes, then fits in 512 on the second try.
    // No terminator is written, hence the explicit length.
    if (static_cast<size_t>(n) < buffer.size()) {
      target.assign(buffer.data(), static_cast<size_t>(n));
      return 0;
    }
    // Doubling from 256 reaches this 1 MiB limit after twelve steps; a target that still fills the
    // buffer is given up.
    if (buffer.size() >= (1u << 20))
      return ENAMETOOLONG;
    buffer.resize(buffer.size() * 2);
  }
}

// The target is stored as given and need not exist. A relative one is later resolved from the
// folder holding the link.
int NativeFileSystem::CreateSymlink(const std::string& target, const std::string& linkPath) {
  return ::symlink(target.c_str(), linkPath.c_str()) == 0 ? 0 : LastError();
}

int NativeFileSystem::QueryVolume(const std::string& path, VolumeInfo& out) {
  out = VolumeInfo{};
  struct statvfs vfs {};
  if (::statvfs(path.c_str(), &vfs) != 0)
    return LastError();
  // The block counts are in fragment units, with the block size as a stand-by when that is 0. With
  // a unit of 4096, 1000 available blocks give 4,096,000 bytes.
  uint64_t unit = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
  out.blockSize = unit;
  out.freeBlocks = vfs.f_bfree;
  out.totalBlocks = vfs.f_blocks;
  // Counts what unprivileged users may use; totalFree can be larger because it includes reserved
  // blocks.
  out.available = unit * static_cast<uint64_t>(vfs.f_bavail);
  out.total = unit * static_cast<uint64_t>(vfs.f_blocks);
  out.totalFree = unit * static_cast<uint64_t>(vfs.f_bfree);
  return 0;
}

int NativeFileSystem::ResolvePath(const std::string& path, std::string& out) {
  // With a null buffer realpath allocates the result, which has to be released with free once
  // copied. Every component of the path must exist.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr)
    return LastError();
  out = resolved;
  std::free(resolved);
  return 0;
}

// Links are resolved first so that the path compared with the mount table is the real one. On
// failure out is left as it was.
int NativeFileSystem::FindMountPoint(const std::string& path, std::string& out) {
  std::string resolved;
  if (int error = ResolvePath(path, resolved))
    return error;
  std::ifstream table("/proc/self/mountinfo", std::ios::binary);
  if (!table)
    return ENOENT;
  // Files in /proc report a size of 0, so the table is read until its end instead of by size.
  const std::string text{std::istreambuf_iterator<char>(table), std::istreambuf_iterator<char>()};
  out = MountPointInTable(text, resolved);
  return 0;
}

void NativeFileSystem::SleepMs(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace orvyn::platform::fs
