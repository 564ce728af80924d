#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/errors/error_code_list.h"
#include "foundation/errors/error_code_stack.h"
#include "foundation/text/utf8_string.h"
#include "platform/fs/faulty_file_system.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"
#include "testsupport/utf8_path.h"

namespace orvyn::foundation::testing {

// The fault-injecting file system every test of this module may put in place.
using platform::fs::FaultRule;
using platform::fs::FaultyFileSystem;
using platform::fs::FsOp;
using platform::fs::ScopedFileSystem;
using platform::fs::VolumeInfo;

// The shared temporary folder, with the Utf8String paths the calls of this module take.
class TempDir {
 public:
  std::string Native(const std::string& relative) const { return m_folder.Path(relative); }
  Utf8String Path(const std::string& relative) const {
    return Utf8String(Native(relative).c_str());
  }
  const std::string& Root() const { return m_folder.Root(); }

 private:
  testsupport::TempFolder m_folder{"orvyn-files"};
};

using testsupport::Exists;
using testsupport::NamesIn;
using testsupport::ReadText;
using testsupport::Utf8Path;
using testsupport::WriteText;

inline void SetModeOf(const std::string& path, uint32_t mode) {
  platform::fs::RealFileSystem().SetMode(path, mode);
}

inline void MakeReadOnly(const std::string& path) {
  SetModeOf(path, 0444);
}

// The permission bits as the system reports them; 0 when the path cannot be read.
inline uint32_t ModeOf(const std::string& path) {
  platform::fs::FileStatus status;
  return platform::fs::RealFileSystem().Status(path, false, status) == 0 ? status.mode : 0;
}

inline bool IsOwnerWritable(const std::string& path) {
  return (ModeOf(path) & 0200) != 0;
}

// Whether the system keeps a folder's read-only mark; some take it and drop it.
inline bool FoldersKeepReadOnly() {
  testsupport::TempFolder probe("orvyn-probe");
  SetModeOf(probe.Root(), 0555);
  const bool kept = !IsOwnerWritable(probe.Root());
  SetModeOf(probe.Root(), 0755);
  return kept;
}

// Makes a symbolic link at 'link': false only on a system that makes none.
inline bool LinkMade(const std::string& target, const std::string& link) {
  const int rc = platform::fs::RealFileSystem().CreateSymlink(target, link);
  EXPECT_TRUE(rc == 0 || rc == ENOSYS) << rc;
  return rc == 0;
}

// The target a link holds; empty when the path is no link.
inline std::string LinkTargetOf(const std::string& link) {
  std::string target;
  platform::fs::RealFileSystem().ReadLink(link, target);
  return target;
}

// Makes a symbolic link at 'link', or leaves the test out on a system that makes none.
#define LINK_OR_SKIP(target, link)                                                         \
  do {                                                                                     \
    const int linkResult = platform::fs::RealFileSystem().CreateSymlink((target), (link)); \
    if (linkResult == ENOSYS)                                                              \
      GTEST_SKIP() << "this system makes no symbolic links";                               \
    ASSERT_EQ(linkResult, 0);                                                              \
  } while (0)

inline ErrorCodeList Codes() {
  ErrorCodeList list;
  ErrorCodeStack::CopyToList(list);
  return list;
}

inline std::string Str(const Utf8String& text) {
  return std::string(text.CStr(), text.ByteLength());
}

}  // namespace orvyn::foundation::testing
