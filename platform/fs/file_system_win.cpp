#include "platform/fs/win32_fs_support.h"

#include <winioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/fs/beneath_names.h"
#include "platform/fs/native_file_system.h"

namespace orvyn::platform::fs {
namespace {

using win32::EntryAttributes;
using win32::LastErrno;
using win32::WidePath;

// Every open shares everything, as files do on POSIX: a reader never keeps a save-by-rename or a
// delete from happening, and the other programs' own share modes still hold.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A folder held open refuses to be renamed or removed while it is held, so a path through it keeps
// naming the same place.
constexpr DWORD kShareHeldFolder = FILE_SHARE_READ | FILE_SHARE_WRITE;
// The system moves at most this much per read or write call.
constexpr size_t kMaxTransfer = 1u << 30;

EntryKind KindOf(DWORD attributes, DWORD reparseTag) {
  if (win32::IsLinkAttributes(attributes, reparseTag))
    return EntryKind::Symlink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return EntryKind::Directory;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0)
    return EntryKind::Other;
  return EntryKind::Regular;
}

// The permission bits the seam reports: the read-only attribute takes the write bits away.
uint32_t ModeOf(DWORD attributes) {
  const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  uint32_t mode = folder ? 0555 : 0444;
  if ((attributes & FILE_ATTRIBUTE_READONLY) == 0)
    mode |= 0222;
  return mode;
}

int64_t Seconds(const FILETIME& time) {
  int64_t seconds = 0;
  uint32_t nanoseconds = 0;
  win32::UnixFromFileTime(time, seconds, nanoseconds);
  return seconds;
}

uint64_t Size(DWORD high, DWORD low) {
  return (static_cast<uint64_t>(high) << 32) | low;
}

void FillStatus(DWORD attributes, DWORD reparseTag, uint64_t size, const FILETIME& access,
                const FILETIME& write, FileStatus& out) {
  out.kind = KindOf(attributes, reparseTag);
  out.mode = ModeOf(attributes);
  out.size = out.kind == EntryKind::Directory ? 0 : size;
  out.accessTime = Seconds(access);
  out.modifiedTime = Seconds(write);
}

// The entry itself, a link described as a link.
int StatusOfEntry(const std::wstring& path, FileStatus& out) {
  out = FileStatus{};
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
    return LastErrno();
  DWORD attributes = 0;
  DWORD tag = 0;
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    if (int rc = EntryAttributes(path, attributes, tag))
      return rc;
  }
  FillStatus(data.dwFileAttributes, tag, Size(data.nFileSizeHigh, data.nFileSizeLow),
             data.ftLastAccessTime, data.ftLastWriteTime, out);
  return 0;
}

// What the path names after every link is followed.
int StatusOfTarget(const std::wstring& path, FileStatus& out) {
  out = FileStatus{};
  OwnedHandle handle;
  if (int rc = win32::OpenForAttributes(path, FILE_READ_ATTRIBUTES, true, handle))
    return rc;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle.Get(), &info))
    return LastErrno();
  FillStatus(info.dwFileAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT), 0,
             Size(info.nFileSizeHigh, info.nFileSizeLow), info.ftLastAccessTime,
             info.ftLastWriteTime, out);
  return 0;
}

// The link tag of an open handle's file, 0 when it is no link.
bool HandleIsLink(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info))
    return false;
  return win32::IsLinkAttributes(info.FileAttributes, info.ReparseTag);
}

class Win32FileHandle final : public FileHandle {
 public:
  Win32FileHandle(OwnedHandle handle, bool writable)
      : m_handle(std::move(handle)), m_writable(writable) {}
  ~Win32FileHandle() override { Close(); }

  // A new open of the same file object, with a file pointer of its own; never by its name.
  int OpenAgainForReading(std::unique_ptr<FileHandle>& out) override {
    out.reset();
    if (!m_handle.Valid())
      return EBADF;
    OwnedHandle again(::ReOpenFile(m_handle.Get(), GENERIC_READ, kShareAll, 0));
    if (!again.Valid())
      return LastErrno();
    out = std::make_unique<Win32FileHandle>(std::move(again), false);
    return 0;
  }

  int Read(void* buffer, size_t count, size_t& done) override {
    done = 0;
    if (!m_handle.Valid())
      return EBADF;
    DWORD got = 0;
    const DWORD wanted = static_cast<DWORD>(std::min(count, kMaxTransfer));
    if (!::ReadFile(m_handle.Get(), buffer, wanted, &got, nullptr)) {
      const DWORD error = ::GetLastError();
      // The end of a file or of a pipe whose writer left is an empty read, as on POSIX.
      if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE)
        return 0;
      return win32::ErrnoFromWin32(error);
    }
    done = got;
    return 0;
  }

  int Write(const void* buffer, size_t count, size_t& done) override {
    done = 0;
    if (!m_handle.Valid())
      return EBADF;
    const char* bytes = static_cast<const char*>(buffer);
    while (done < count) {
      DWORD wrote = 0;
      const DWORD wanted = static_cast<DWORD>(std::min(count - done, kMaxTransfer));
      if (!::WriteFile(m_handle.Get(), bytes + done, wanted, &wrote, nullptr))
        return LastErrno();
      if (wrote == 0)
        break;
      done += wrote;
    }
    return 0;
  }

  int Seek(int64_t offset, SeekOrigin origin, int64_t& position) override {
    const DWORD method = origin == SeekOrigin::Begin     ? FILE_BEGIN
                         : origin == SeekOrigin::Current ? FILE_CURRENT
                                                         : FILE_END;
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER result{};
    if (!::SetFilePointerEx(m_handle.Get(), distance, &result, method))
      return LastErrno();
    position = result.QuadPart;
    return 0;
  }

  int Sync() override {
    if (!m_handle.Valid())
      return EBADF;
    // A handle that cannot write has nothing of its own to push through; POSIX allows it.
    if (!m_writable)
      return 0;
    return ::FlushFileBuffers(m_handle.Get()) ? 0 : LastErrno();
  }

  int GetSize(uint64_t& size) override {
    LARGE_INTEGER result{};
    if (!::GetFileSizeEx(m_handle.Get(), &result))
      return LastErrno();
    size = static_cast<uint64_t>(result.QuadPart);
    return 0;
  }

  int SetSize(uint64_t size) override {
    if (size > static_cast<uint64_t>(std::numeric_limits<LONGLONG>::max()))
      return EFBIG;
    LARGE_INTEGER zero{};
    LARGE_INTEGER position{};
    if (!::SetFilePointerEx(m_handle.Get(), zero, &position, FILE_CURRENT))
      return LastErrno();
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    int rc = 0;
    if (!::SetFilePointerEx(m_handle.Get(), end, nullptr, FILE_BEGIN) ||
        !::SetEndOfFile(m_handle.Get()))
      rc = LastErrno();
    ::SetFilePointerEx(m_handle.Get(), position, nullptr, FILE_BEGIN);
    return rc;
  }

  int Close() override {
    if (!m_handle.Valid())
      return 0;
    return m_handle.Reset() ? 0 : LastErrno();
  }

 private:
  OwnedHandle m_handle;
  bool m_writable;
};

DWORD DesiredAccess(Access access) {
  switch (access) {
    case Access::Read:
      return GENERIC_READ;
    case Access::Write:
      return GENERIC_WRITE;
    case Access::ReadWrite:
      break;
  }
  return GENERIC_READ | GENERIC_WRITE;
}

DWORD CreationDisposition(Disposition disposition) {
  switch (disposition) {
    case Disposition::OpenExisting:
      break;
    case Disposition::CreateAlways:
      return CREATE_ALWAYS;
    case Disposition::OpenAlways:
      return OPEN_ALWAYS;
    case Disposition::CreateNew:
      return CREATE_NEW;
  }
  return OPEN_EXISTING;
}

// Opens a file; a folder is no file (EISDIR, as on POSIX). With noLinks a link at the path is
// refused with ELOOP and never followed.
int OpenFile(const std::wstring& path, Access access, Disposition disposition, bool noLinks,
             std::unique_ptr<FileHandle>& out) {
  out.reset();
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  DWORD tag = 0;
  if (EntryAttributes(path, attributes, tag) == 0) {
    if (noLinks && win32::IsLinkAttributes(attributes, tag))
      return ELOOP;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !win32::IsLinkAttributes(attributes, tag))
      return EISDIR;
  }
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  if (noLinks)
    flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  OwnedHandle handle(::CreateFileW(path.c_str(), DesiredAccess(access), kShareAll, nullptr,
                                   CreationDisposition(disposition), flags, nullptr));
  if (!handle.Valid()) {
    const int error = LastErrno();
    // A folder (or a link to one) refuses a plain open as access denied.
    FileStatus status;
    if (error == EACCES && StatusOfTarget(path, status) == 0 && status.kind == EntryKind::Directory)
      return EISDIR;
    return error;
  }
  // A link put in place between the look and the open was opened as itself: still refused.
  if (noLinks && HandleIsLink(handle.Get()))
    return ELOOP;
  out = std::make_unique<Win32FileHandle>(std::move(handle), access != Access::Read);
  return 0;
}

// The write bits of the mode as the read-only attribute of the entry that has these attributes.
int SetReadOnlyAttribute(const std::wstring& path, DWORD attributes, uint32_t mode) {
  DWORD wanted = (mode & 0200) != 0 ? attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)
                                    : attributes | FILE_ATTRIBUTE_READONLY;
  if (wanted == attributes)
    return 0;
  if (wanted == 0)
    wanted = FILE_ATTRIBUTE_NORMAL;
  return ::SetFileAttributesW(path.c_str(), wanted) ? 0 : LastErrno();
}

// As SetMode, refusing a link.
int SetModeOfEntry(const std::wstring& path, uint32_t mode) {
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  DWORD tag = 0;
  if (int rc = EntryAttributes(path, attributes, tag))
    return rc;
  if (win32::IsLinkAttributes(attributes, tag))
    return ELOOP;
  return SetReadOnlyAttribute(path, attributes, mode);
}

int UnlinkEntry(const std::wstring& path) {
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  DWORD tag = 0;
  if (int rc = EntryAttributes(path, attributes, tag))
    return rc;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    // A link to a folder is removed as a folder; what it points to stays.
    if (!win32::IsLinkAttributes(attributes, tag))
      return EISDIR;
    return ::RemoveDirectoryW(path.c_str()) ? 0 : LastErrno();
  }
  return ::DeleteFileW(path.c_str()) ? 0 : LastErrno();
}

int RemoveFolderEntry(const std::wstring& path) {
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  DWORD tag = 0;
  if (int rc = EntryAttributes(path, attributes, tag))
    return rc;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || win32::IsLinkAttributes(attributes, tag))
    return ENOTDIR;
  return ::RemoveDirectoryW(path.c_str()) ? 0 : LastErrno();
}

int MoveEntry(const std::wstring& from, const std::wstring& to, bool replace) {
  DWORD flags = MOVEFILE_WRITE_THROUGH;
  if (replace)
    flags |= MOVEFILE_REPLACE_EXISTING;
  return ::MoveFileExW(from.c_str(), to.c_str(), flags) ? 0 : LastErrno();
}

int MovePath(const std::string& from, const std::string& to, bool replace) {
  std::wstring wideFrom, wideTo;
  if (int rc = WidePath(from, wideFrom))
    return rc;
  if (int rc = WidePath(to, wideTo))
    return rc;
  return MoveEntry(wideFrom, wideTo, replace);
}

// The entries of the folder at the wide path (no trailing separator needed), links described as
// links, never followed.
int ListFolder(const std::wstring& folder, std::vector<DirEntry>& out) {
  out.clear();
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  DWORD tag = 0;
  if (int rc = EntryAttributes(folder, attributes, tag))
    return rc;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return ENOTDIR;
  std::wstring pattern = folder;
  if (!pattern.empty() && pattern.back() != L'\\')
    pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES
               ? 0
               : win32::ErrnoFromWin32(error);
  }
  int rc = 0;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..")
      continue;
    DirEntry entry;
    entry.name = win32::Utf8Path(name);
    const DWORD entryTag =
        (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? found.dwReserved0 : 0;
    entry.kind = KindOf(found.dwFileAttributes, entryTag);
    entry.size =
        entry.kind == EntryKind::Directory ? 0 : Size(found.nFileSizeHigh, found.nFileSizeLow);
    out.push_back(std::move(entry));
  } while (::FindNextFileW(search, &found));
  const DWORD error = ::GetLastError();
  if (error != ERROR_NO_MORE_FILES)
    rc = win32::ErrnoFromWin32(error);
  ::FindClose(search);
  return rc;
}

// A single name as the folder handles take it: never a path, a stream or a device spelling.
bool IsSingleName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

std::wstring Child(const std::wstring& folder, const std::string& name) {
  std::wstring wideName;
  WidePath(name, wideName);
  std::wstring path = folder;
  if (!path.empty() && path.back() != L'\\')
    path += L'\\';
  return path + wideName;
}

// A folder kept open so that nothing can move it while a child is used through its path; each
// step down keeps the steps above it held too.
struct HeldFolder {
  std::wstring path;
  OwnedHandle handle;
  std::shared_ptr<const HeldFolder> parent;
};

// Holds the folder at the path. With noLink a link there fails with ELOOP; anything but a
// folder fails with ENOTDIR.
int HoldFolder(const std::wstring& path, bool noLink, OwnedHandle& out) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
  if (noLink)
    flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  OwnedHandle handle(::CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                   kShareHeldFolder, nullptr, OPEN_EXISTING, flags, nullptr));
  if (!handle.Valid()) {
    const int error = LastErrno();
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    DWORD tag = 0;
    if (EntryAttributes(path, attributes, tag) == 0) {
      if (noLink && win32::IsLinkAttributes(attributes, tag))
        return ELOOP;
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return ENOTDIR;
    }
    return error;
  }
  if (noLink && HandleIsLink(handle.Get()))
    return ELOOP;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(handle.Get(), &info))
    return LastErrno();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return ENOTDIR;
  out = std::move(handle);
  return 0;
}

int HoldChildFolder(const std::shared_ptr<const HeldFolder>& parent, const std::string& name,
                    bool create, std::shared_ptr<const HeldFolder>& out) {
  auto child = std::make_shared<HeldFolder>();
  child->path = Child(parent->path, name);
  child->parent = parent;
  int rc = HoldFolder(child->path, true, child->handle);
  if (rc == ENOENT && create) {
    if (!::CreateDirectoryW(child->path.c_str(), nullptr) &&
        ::GetLastError() != ERROR_ALREADY_EXISTS)
      return LastErrno();
    rc = HoldFolder(child->path, true, child->handle);
  }
  if (rc != 0)
    return rc;
  out = std::move(child);
  return 0;
}

class Win32FolderHandle final : public FolderHandle {
 public:
  explicit Win32FolderHandle(std::shared_ptr<const HeldFolder> folder)
      : m_folder(std::move(folder)) {}

  int Open(const std::string& name, Access access, Disposition disposition,
           std::unique_ptr<FileHandle>& out) override {
    out.reset();
    if (!IsSingleName(name))
      return EINVAL;
    return OpenFile(Child(m_folder->path, name), access, disposition, true, out);
  }

  int Status(const std::string& name, FileStatus& out) override {
    out = FileStatus{};
    if (!IsSingleName(name))
      return EINVAL;
    return StatusOfEntry(Child(m_folder->path, name), out);
  }

  int Rename(const std::string& from, const std::string& to) override {
    if (!IsSingleName(from) || !IsSingleName(to))
      return EINVAL;
    return MoveEntry(Child(m_folder->path, from), Child(m_folder->path, to), true);
  }

  int Unlink(const std::string& name) override {
    if (!IsSingleName(name))
      return EINVAL;
    return UnlinkEntry(Child(m_folder->path, name));
  }

  int OpenFolder(const std::string& name, std::unique_ptr<FolderHandle>& out) override {
    out.reset();
    if (!IsSingleName(name))
      return EINVAL;
    std::shared_ptr<const HeldFolder> child;
    if (int rc = HoldChildFolder(m_folder, name, false, child))
      return rc;
    out = std::make_unique<Win32FolderHandle>(std::move(child));
    return 0;
  }

  int List(std::vector<DirEntry>& out) override { return ListFolder(m_folder->path, out); }

  int RemoveFolder(const std::string& name) override {
    if (!IsSingleName(name))
      return EINVAL;
    return RemoveFolderEntry(Child(m_folder->path, name));
  }

  int MakeFolder(const std::string& name) override {
    if (!IsSingleName(name))
      return EINVAL;
    return ::CreateDirectoryW(Child(m_folder->path, name).c_str(), nullptr) ? 0 : LastErrno();
  }

  int SetTimes(const std::string& name, const FileTimes& times) override {
    if (!IsSingleName(name))
      return EINVAL;
    return SetFileTimes(win32::Utf8Path(Child(m_folder->path, name)), times);
  }

  int Identity(FolderIdentity& out) override {
    out = FolderIdentity{};
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(m_folder->handle.Get(), &info))
      return LastErrno();
    out.volume = info.dwVolumeSerialNumber;
    out.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return 0;
  }

  int SetMode(const std::string& name, uint32_t mode) override {
    if (!IsSingleName(name))
      return EINVAL;
    return SetModeOfEntry(Child(m_folder->path, name), mode);
  }

 private:
  std::shared_ptr<const HeldFolder> m_folder;
};

// The target a link stores, in the form it was made with.
int ReadLinkTarget(const std::wstring& path, std::wstring& target) {
  OwnedHandle handle;
  if (int rc = win32::OpenForAttributes(path, FILE_READ_ATTRIBUTES, false, handle))
    return rc;
  std::vector<unsigned char> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD got = 0;
  if (!::DeviceIoControl(handle.Get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, buffer.data(),
                         static_cast<DWORD>(buffer.size()), &got, nullptr)) {
    const DWORD error = ::GetLastError();
    // Not a link at all: what readlink answers.
    return error == ERROR_NOT_A_REPARSE_POINT ? EINVAL : win32::ErrnoFromWin32(error);
  }
  // The reparse data: the tag, then for a symbolic link four 16-bit name offsets and lengths
  // (substitute, then print), 32-bit flags and the names; a junction has no flags.
  auto u16At = [&](size_t offset) -> size_t {
    uint16_t value = 0;
    if (offset + sizeof value <= got)
      std::memcpy(&value, buffer.data() + offset, sizeof value);
    return value;
  };
  uint32_t tag = 0;
  if (got >= sizeof tag)
    std::memcpy(&tag, buffer.data(), sizeof tag);
  size_t namesAt = 0;
  if (tag == IO_REPARSE_TAG_SYMLINK)
    namesAt = 20;
  else if (tag == IO_REPARSE_TAG_MOUNT_POINT)
    namesAt = 16;
  else
    return EINVAL;
  auto text = [&](size_t offset, size_t length) -> std::wstring {
    const size_t from = namesAt + offset;
    if (from + length > got)
      return {};
    std::wstring out(length / sizeof(wchar_t), L'\0');
    std::memcpy(out.data(), buffer.data() + from, out.size() * sizeof(wchar_t));
    return out;
  };
  target = text(u16At(12), u16At(14));
  if (target.empty()) {
    target = text(u16At(8), u16At(10));
    if (target.compare(0, 4, L"\\??\\") == 0)
      target.erase(0, 4);
  }
  return target.empty() ? EINVAL : 0;
}

}  // namespace

int NativeFileSystem::Open(const std::string& path, Access access, Disposition disposition,
                           std::unique_ptr<FileHandle>& out) {
  out.reset();
  std::wstring wide;
  if (int rc = WidePath(path, wide))
    return rc;
  return OpenFile(wide, access, disposition, false, out);
}

int NativeFileSystem::Status(const std::string& path, bool followLinks, FileStatus& out) {
  out = FileStatus{};
  std::wstring wide;
  if (int rc = WidePath(path, wide))
    return rc;
  int rc = StatusOfEntry(wide, out);
  if (rc == 0 && followLinks && out.kind == EntryKind::Symlink)
    rc = StatusOfTarget(wide, out);
  return rc;
}

int NativeFileSystem::SetMode(const std::string& path, uint32_t mode) {
  std::wstring wide;
  if (int rc = WidePath(path, wide))
    return rc;
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    return LastErrno();
  return SetReadOnlyAttribute(wide, attributes, mode);
}

int NativeFileSystem::SetTimes(const std::string& path, int64_t accessTime, int64_t modifiedTime) {
  OwnedHandle handle;
  if (int rc = win32::OpenForAttributes(path, FILE_WRITE_ATTRIBUTES, true, handle))
    return rc;
  const FILETIME access = win32::FileTimeFromUnix(accessTime, 0);
  const FILETIME write = win32::FileTimeFromUnix(modifiedTime, 0);
  return ::SetFileTime(handle.Get(), nullptr, &access, &write) ? 0 : LastErrno();
}

int NativeFileSystem::Unlink(const std::string& path) {
  std::wstring wide;
  if (int rc = WidePath(path, wide))
    return rc;
  return UnlinkEntry(wide);
}

int NativeFileSystem::Rename(const std::string& from, const std::string& to) {
  return MovePath(from, to, true);
}

int NativeFileSystem::RenameNoReplace(const std::string& from, const std::string& to) {
  return MovePath(from, to, false);
}

int NativeFileSystem::MakeDirectory(const std::string& path) {
  std::wstring wide;
  if (int rc = WidePath(path, wide))
    return rc;
  return ::CreateDirectoryW(wide.c_str(), nullptr) ? 0 : LastErrno();
}

int NativeFileSystem::RemoveDirectory(const std::string& path) {
  std::wstring wide;
  if (int rc = WidePath(path, wide))
    return rc;
  return ::RemoveDirectoryW(wide.c_str()) ? 0 : LastErrno();
}

int NativeFileSystem::ListDirectory(const std::string& path, std::vector<DirEntry>& out) {
  out.clear();
  std::wstring wide;
  if (int rc = WidePath(path, wide))
    return rc;
  return ListFolder(wide, out);
}

int NativeFileSystem::SyncDirectory(const std::string& path) {
  // Moves are made with write-through, so a folder has nothing left to push; what remains is to
  // say whether it is there.
  std::wstring wide;
  if (int rc = WidePath(path, wide))
    return rc;
  FileStatus status;
  if (int rc = StatusOfTarget(wide, status))
    return rc;
  return status.kind == EntryKind::Directory ? 0 : ENOTDIR;
}

int NativeFileSystem::ChangeDirectory(const std::string& path) {
  std::wstring wide;
  if (int rc = WidePath(path, wide))
    return rc;
  return ::SetCurrentDirectoryW(wide.c_str()) ? 0 : LastErrno();
}

int NativeFileSystem::ReadLink(const std::string& path, std::string& target) {
  target.clear();
  std::wstring wide;
  if (int rc = WidePath(path, wide))
    return rc;
  std::wstring wideTarget;
  if (int rc = ReadLinkTarget(wide, wideTarget))
    return rc;
  target = win32::Utf8Path(wideTarget);
  return 0;
}

int NativeFileSystem::CreateSymlink(const std::string& target, const std::string& linkPath) {
  std::wstring wideTarget, wideLink;
  if (int rc = WidePath(target, wideTarget))
    return rc;
  if (int rc = WidePath(linkPath, wideLink))
    return rc;
  // The system wants to know whether the link stands for a folder; a relative target is taken
  // from the link's own folder.
  std::wstring resolvedTarget = wideTarget;
  const bool relative = !(wideTarget.size() >= 2 && wideTarget[1] == L':') &&
                        !(wideTarget.size() >= 1 && wideTarget[0] == L'\\');
  if (relative) {
    const size_t slash = wideLink.find_last_of(L'\\');
    resolvedTarget =
        (slash == std::wstring::npos ? std::wstring() : wideLink.substr(0, slash + 1)) + wideTarget;
  }
  FileStatus status;
  DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  if (StatusOfTarget(resolvedTarget, status) == 0 && status.kind == EntryKind::Directory)
    flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
  bool made = ::CreateSymbolicLinkW(wideLink.c_str(), wideTarget.c_str(), flags);
  // Systems before the unprivileged flag refuse it as a bad argument.
  if (!made && ::GetLastError() == ERROR_INVALID_PARAMETER)
    made = ::CreateSymbolicLinkW(
        wideLink.c_str(), wideTarget.c_str(),
        flags & ~static_cast<DWORD>(SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE));
  if (!made)
    return LastErrno();
  // Some systems answer success and make nothing: no link is there to use.
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  DWORD tag = 0;
  if (EntryAttributes(wideLink, attributes, tag) != 0 || !win32::IsLinkAttributes(attributes, tag))
    return ENOSYS;
  return 0;
}

int NativeFileSystem::QueryVolume(const std::string& path, VolumeInfo& out) {
  out = VolumeInfo{};
  std::wstring wide;
  if (int rc = WidePath(path, wide))
    return rc;
  // The query takes a folder; a file's volume is that of the folder holding it.
  FileStatus status;
  if (int rc = StatusOfTarget(wide, status))
    return rc;
  ULARGE_INTEGER available{}, total{}, totalFree{};
  if (!::GetDiskFreeSpaceExW(wide.c_str(), &available, &total, &totalFree)) {
    const size_t slash = wide.find_last_of(L'\\');
    if (status.kind == EntryKind::Directory || slash == std::wstring::npos)
      return LastErrno();
    const std::wstring folder = wide.substr(0, slash + 1);
    if (!::GetDiskFreeSpaceExW(folder.c_str(), &available, &total, &totalFree))
      return LastErrno();
  }
  out.available = available.QuadPart;
  out.total = total.QuadPart;
  out.totalFree = totalFree.QuadPart;
  // The allocation unit comes from the volume's root.
  wchar_t root[MAX_PATH + 1] = {};
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
  if (::GetVolumePathNameW(wide.c_str(), root, MAX_PATH) &&
      ::GetDiskFreeSpaceW(root, &sectorsPerCluster, &bytesPerSector, &freeClusters,
                          &totalClusters)) {
    out.blockSize = static_cast<uint64_t>(sectorsPerCluster) * bytesPerSector;
  }
  if (out.blockSize == 0)
    out.blockSize = 4096;
  out.freeBlocks = out.totalFree / out.blockSize;
  out.totalBlocks = out.total / out.blockSize;
  return 0;
}

int NativeFileSystem::ResolvePath(const std::string& path, std::string& out) {
  OwnedHandle handle;
  if (int rc = win32::OpenForAttributes(path, FILE_READ_ATTRIBUTES, true, handle))
    return rc;
  std::wstring resolved(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetFinalPathNameByHandleW(
        handle.Get(), resolved.data(), static_cast<DWORD>(resolved.size()), FILE_NAME_NORMALIZED);
    if (length == 0)
      return LastErrno();
    if (length < resolved.size()) {
      resolved.resize(length);
      break;
    }
    resolved.resize(length + 1);
  }
  out = win32::Utf8Path(resolved);
  return 0;
}

int NativeFileSystem::FindMountPoint(const std::string& path, std::string& out) {
  std::string resolved;
  if (int error = ResolvePath(path, resolved))
    return error;
  std::wstring wide;
  if (int rc = WidePath(resolved, wide))
    return rc;
  // The volume's own root ("C:\", a mounted folder or a share) is what the table of mounts
  // gives on POSIX.
  std::wstring root(wide.size() + 2, L'\0');
  if (!::GetVolumePathNameW(wide.c_str(), root.data(), static_cast<DWORD>(root.size())))
    return LastErrno();
  root.resize(wcslen(root.c_str()));
  out = win32::Utf8Path(root);
  return 0;
}

int NativeFileSystem::OpenFolderBeneath(const std::string& base, const std::string& relative,
                                        bool createFolders, std::unique_ptr<FolderHandle>& out) {
  out.reset();
  std::vector<std::string> names;
  if (int rc = NamesBeneath(relative, IsSingleName, names))
    return rc;
  auto folder = std::make_shared<HeldFolder>();
  if (int rc = WidePath(base, folder->path))
    return rc;
  while (folder->path.size() > 1 && folder->path.back() == L'\\' &&
         folder->path[folder->path.size() - 2] != L':')
    folder->path.pop_back();
  // The base is the caller's own folder: how it is reached is not in question.
  if (int rc = HoldFolder(folder->path, false, folder->handle))
    return rc;
  std::shared_ptr<const HeldFolder> current = std::move(folder);
  for (const std::string& name : names) {
    std::shared_ptr<const HeldFolder> child;
    if (int rc = HoldChildFolder(current, name, createFolders, child))
      return rc;
    current = std::move(child);
  }
  out = std::make_unique<Win32FolderHandle>(std::move(current));
  return 0;
}

void NativeFileSystem::SleepMs(uint32_t milliseconds) {
  ::Sleep(milliseconds);
}

}  // namespace orvyn::platform::fs
