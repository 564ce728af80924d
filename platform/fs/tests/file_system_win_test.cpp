// What the Windows file system shows of its own: its error numbers, the read-only attribute, long
// and non-ASCII paths, and volumes in the place of mount points.
#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/win32_error.h"
#include "platform/fs/native_file_system.h"
#include "platform/fs/win32_fs_support.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"

namespace orvyn::platform::fs {
namespace {

using testsupport::ReadText;
using testsupport::WriteText;
using TempDir = testsupport::TempFolder;

// For the direct Win32 calls in these tests. A failed conversion is recorded as a test failure,
// and the caller still goes on with the text it left.
std::wstring Wide(const std::string& path) {
  std::wstring wide;
  EXPECT_EQ(win32::WidePath(path, wide), 0) << path;
  return wide;
}

TEST(NativeFileSystemOnWindows, FailuresKeepTheWindowsNumbersCallersTest) {
  TempDir dir;
  NativeFileSystem fs;
  WriteText(dir / "held", "h");
  WriteText(dir / "readonly", "r");
  ASSERT_EQ(fs.SetMode(dir / "readonly", 0444), 0);
  ASSERT_EQ(fs.MakeDirectory(dir / "full"), 0);
  WriteText(dir / "full/inside", "i");
  // Held with no sharing at all, as another program may hold a file.
  OwnedHandle holder(::CreateFileW(Wide(dir / "held").c_str(), GENERIC_READ, 0, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(holder.Valid());

  std::unique_ptr<FileHandle> handle;
  // The calls run while the table is built, in the order written, and the loop only compares
  // afterwards. Each result is an errno value turned back into a Windows number, so two failures
  // that differ on Windows, such as ERROR_SHARING_VIOLATION and ERROR_ACCESS_DENIED, must not
  // share one value.
  struct Case {
    const char* what;
    int rc;
    int win32Error;
  } cases[] = {
      {"open missing", fs.Open(dir / "missing", Access::Read, Disposition::OpenExisting, handle),
       ERROR_FILE_NOT_FOUND},
      {"open held", fs.Open(dir / "held", Access::Read, Disposition::OpenExisting, handle),
       ERROR_SHARING_VIOLATION},
      {"delete read-only", fs.Unlink(dir / "readonly"), ERROR_ACCESS_DENIED},
      {"make existing folder", fs.MakeDirectory(dir / "full"), ERROR_ALREADY_EXISTS},
      {"remove full folder", fs.RemoveDirectory(dir / "full"), ERROR_DIR_NOT_EMPTY},
      {"rename missing", fs.Rename(dir / "missing", dir / "other"), ERROR_FILE_NOT_FOUND},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Win32ErrorFromErrno(c.rc), c.win32Error) << c.what;
  // Takes the read-only attribute off again: a file that has it refuses deletion, as the table
  // shows, which would hinder clearing the folder away.
  ASSERT_EQ(fs.SetMode(dir / "readonly", 0644), 0);
}

TEST(NativeFileSystemOnWindows, NumbersWithoutASituationHereStillComeBack) {
  // There and back must give the same number, so each of these six needs an errno value of its
  // own.
  const DWORD numbers[] = {ERROR_DISK_FULL,         ERROR_LOCK_VIOLATION, ERROR_ACCESS_DENIED,
                           ERROR_SHARING_VIOLATION, ERROR_DIR_NOT_EMPTY,  ERROR_NOT_SAME_DEVICE};
  for (DWORD number : numbers)
    EXPECT_EQ(Win32ErrorFromErrno(win32::ErrnoFromWin32(number)), static_cast<int>(number));
  // Either spelling of a path that is not there is the file-not-found of POSIX.
  EXPECT_EQ(win32::ErrnoFromWin32(ERROR_PATH_NOT_FOUND), ENOENT);
  EXPECT_EQ(win32::ErrnoFromWin32(ERROR_HANDLE_DISK_FULL), ENOSPC);
}

// The errno value answers the callers; the error stack shows the system's own number, noted as
// the failure was met, also where several numbers share one value or a number has none.
TEST(NativeFileSystemOnWindows, TheSystemsOwnNumberStandsBehindTheValueItWasNotedWith) {
  const DWORD numbers[] = {ERROR_PATH_NOT_FOUND, ERROR_INVALID_NAME, ERROR_DIRECTORY, ERROR_CRC,
                           ERROR_INVALID_DRIVE,  ERROR_DEV_NOT_EXIST};
  for (DWORD number : numbers) {
    // The conversion also notes the number it was given. The first SystemErrorFromErrno with the
    // same value hands that number out and uses it up. ERROR_PATH_NOT_FOUND, for example, becomes
    // ENOENT; the first question gives ERROR_PATH_NOT_FOUND, the second ERROR_FILE_NOT_FOUND from
    // the table.
    const int value = win32::ErrnoFromWin32(number);
    EXPECT_EQ(SystemErrorFromErrno(value), static_cast<int>(number)) << number;
    // Used once: the same value again, with nothing noted since, is the table's.
    EXPECT_EQ(SystemErrorFromErrno(value), Win32ErrorFromErrno(value)) << number;
  }
  // A value other than the one noted last is the table's.
  EXPECT_EQ(win32::ErrnoFromWin32(ERROR_CRC), EIO);
  // The note holds ERROR_CRC for EIO, so a question about ENOENT must not be answered with it.
  EXPECT_EQ(SystemErrorFromErrno(ENOENT), ERROR_FILE_NOT_FOUND);

  TempDir dir;
  NativeFileSystem fs;
  std::unique_ptr<FileHandle> handle;
  // The folder is missing, not just the file, which Windows reports under a number of its own.
  // Nothing that could note another failure may come between this call and the question below.
  const int rc = fs.Open(dir / "missing/file", Access::Read, Disposition::OpenExisting, handle);
  EXPECT_EQ(rc, ENOENT);
  EXPECT_EQ(SystemErrorFromErrno(rc), ERROR_PATH_NOT_FOUND);
}

TEST(NativeFileSystemOnWindows, TheReadOnlyAttributeIsSetAndClearedAloneAmongTheOthers) {
  TempDir dir;
  NativeFileSystem fs;
  WriteText(dir / "f", "x");
  const std::wstring wide = Wide(dir / "f");
  ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  // Read back rather than assumed, as the baseline for the exact comparisons below; those fail if
  // SetMode writes a fresh attribute set and drops the hidden one.
  const DWORD others = ::GetFileAttributesW(wide.c_str());
  ASSERT_EQ(others & FILE_ATTRIBUTE_HIDDEN, DWORD{FILE_ATTRIBUTE_HIDDEN});

  ASSERT_EQ(fs.SetMode(dir / "f", 0444), 0);
  EXPECT_EQ(::GetFileAttributesW(wide.c_str()), others | FILE_ATTRIBUTE_READONLY);
  FileStatus status;
  ASSERT_EQ(fs.Status(dir / "f", false, status), 0);
  EXPECT_EQ(status.mode & 0222, 0u);

  ASSERT_EQ(fs.SetMode(dir / "f", 0644), 0);
  EXPECT_EQ(::GetFileAttributesW(wide.c_str()), others);
  ASSERT_EQ(fs.Status(dir / "f", false, status), 0);
  EXPECT_NE(status.mode & 0200, 0u);
}

TEST(NativeFileSystemOnWindows, PathsLongerThanTheClassicLimitWork) {
  TempDir dir;
  NativeFileSystem fs;
  std::string path = dir.Root();
  // Five levels of a slash and 60 letters are 305 characters before the root is counted, past the
  // 260 of MAX_PATH.
  const std::string segment(60, 'd');
  for (int level = 0; level < 5; ++level) {
    path += "/" + segment;
    ASSERT_EQ(fs.MakeDirectory(path), 0) << path.size();
  }
  const std::string file = path + "/file.dat";
  ASSERT_GT(file.size(), 300u);
  std::unique_ptr<FileHandle> handle;
  ASSERT_EQ(fs.Open(file, Access::Write, Disposition::CreateAlways, handle), 0);
  size_t done = 0;
  ASSERT_EQ(handle->Write("long", 4, done), 0);
  ASSERT_EQ(handle->Close(), 0);
  FileStatus status;
  ASSERT_EQ(fs.Status(file, true, status), 0);
  EXPECT_EQ(status.size, 4u);
  std::vector<DirEntry> entries;
  // Windows takes a path with the long prefix literally, so the "." and the trailing slash have to
  // be removed before the prefix goes on.
  ASSERT_EQ(fs.ListDirectory(path + "/./", entries), 0);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "file.dat");
  ASSERT_EQ(fs.Rename(file, path + "/renamed.dat"), 0);
  EXPECT_EQ(fs.Unlink(path + "/renamed.dat"), 0);
  EXPECT_EQ(fs.RemoveDirectory(path), 0);
}

// Wine takes long paths without the prefix; Windows does not, so the form itself is checked.
TEST(NativeFileSystemOnWindows, LongPathsTakeThePrefixedFormAndComeBackWithout) {
  const std::string name(120, 'n');
  // Widening byte by byte is right only because the name is plain ASCII.
  const std::wstring wideName(name.begin(), name.end());
  // Short paths keep their plain form and only change slashes. Long ones get the prefix, after
  // which Windows no longer resolves "." or "..", so "./skip/../" must be gone from the result. A
  // share loses its two leading slashes and goes behind "UNC".
  struct Case {
    std::string path;
    std::wstring wide;
  } cases[] = {
      {"C:/games/x", L"C:\\games\\x"},
      {"relative/x", L"relative\\x"},
      {"C:/" + name + "/" + name + "/./skip/../" + name,
       L"\\\\?\\C:\\" + wideName + L"\\" + wideName + L"\\" + wideName},
      {"//server/share/" + name + "/" + name + "/" + name,
       L"\\\\?\\UNC\\server\\share\\" + wideName + L"\\" + wideName + L"\\" + wideName},
  };
  for (const Case& c : cases) {
    std::wstring wide;
    ASSERT_EQ(win32::WidePath(c.path, wide), 0) << c.path;
    EXPECT_TRUE(wide == c.wide) << c.path;
  }
  EXPECT_EQ(win32::Utf8Path(L"\\\\?\\C:\\a\\b"), "C:/a/b");
  EXPECT_EQ(win32::Utf8Path(L"\\\\?\\UNC\\server\\share\\a"), "//server/share/a");
  std::wstring wide;
  // The last byte starts a two-byte UTF-8 sequence that is cut off; such text is refused, not
  // patched up.
  EXPECT_EQ(win32::WidePath("bad\xC3", wide), EINVAL);
}

TEST(NativeFileSystemOnWindows, NamesOutsideTheAnsiCodePageTravelAsWideText) {
  TempDir dir;
  NativeFileSystem fs;
  const std::string name =
      "\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF-\xC3\xA9.txt";  // katakana, e-acute
  std::unique_ptr<FileHandle> handle;
  ASSERT_EQ(fs.Open(dir / name, Access::Write, Disposition::CreateNew, handle), 0);
  handle.reset();
  // Looks the file up by a name written out here in UTF-16, so the file system's own conversion is
  // not checked against itself: E3 83 87 in UTF-8 is U+30C7. A name stored through an ANSI code
  // page without these characters would not be found.
  EXPECT_NE(::GetFileAttributesW((Wide(dir.Root()) + L"\\\x30C7\x30FC\x30BF-\xE9.txt").c_str()),
            INVALID_FILE_ATTRIBUTES);
  std::vector<DirEntry> entries;
  ASSERT_EQ(fs.ListDirectory(dir.Root(), entries), 0);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, name);
  EXPECT_EQ(fs.Open(dir / "bad\xFF", Access::Read, Disposition::OpenExisting, handle), EINVAL);
}

TEST(NativeFileSystemOnWindows, TheMountPointIsTheRootOfTheVolume) {
  TempDir dir;
  NativeFileSystem fs;
  std::string mountPoint;
  ASSERT_EQ(fs.FindMountPoint(dir.Root(), mountPoint), 0);
  ASSERT_EQ(mountPoint.size(), 3u) << mountPoint;
  EXPECT_EQ(mountPoint.substr(1), ":/");
  std::string resolved;
  ASSERT_EQ(fs.ResolvePath(dir.Root(), resolved), 0);
  EXPECT_EQ(std::toupper(static_cast<unsigned char>(mountPoint[0])),
            std::toupper(static_cast<unsigned char>(resolved[0])));
  EXPECT_EQ(fs.FindMountPoint(dir / "missing/folder", mountPoint), ENOENT);
}

TEST(NativeFileSystemOnWindows, AFileHeldOpenByAReaderCanStillBeReadAndItsSizeChanged) {
  TempDir dir;
  NativeFileSystem fs;
  WriteText(dir / "f", "0123456789");
  std::unique_ptr<FileHandle> reader;
  std::unique_ptr<FileHandle> writer;
  ASSERT_EQ(fs.Open(dir / "f", Access::Read, Disposition::OpenExisting, reader), 0);
  // Opening for writing while the reader is open works only if the reader's open allowed others to
  // write.
  ASSERT_EQ(fs.Open(dir / "f", Access::ReadWrite, Disposition::OpenExisting, writer), 0);
  ASSERT_EQ(writer->SetSize(4), 0);
  EXPECT_EQ(writer->Sync(), 0);
  // A handle opened only for reading has nothing to write out, and its Sync answers 0 as well.
  EXPECT_EQ(reader->Sync(), 0);
  char bytes[16] = {};
  size_t done = 0;
  // Sixteen bytes are asked for and four come: the reader sees the cut made through the other
  // handle.
  ASSERT_EQ(reader->Read(bytes, sizeof bytes, done), 0);
  EXPECT_EQ(std::string(bytes, done), "0123");
  reader.reset();
  writer.reset();
  EXPECT_EQ(ReadText(dir / "f"), "0123");
}

}  // namespace
}  // namespace orvyn::platform::fs
