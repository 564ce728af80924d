#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
using testsupport::WriteText;

inline void MakeReadOnly(const std::string& path) {
  ::chmod(path.c_str(), 0444);
}

inline bool IsOwnerWritable(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) != 0;
}

inline ErrorCodeList Codes() {
  ErrorCodeList list;
  ErrorCodeStack::CopyToList(list);
  return list;
}

inline std::string Str(const Utf8String& text) {
  return std::string(text.CStr(), text.ByteLength());
}

}  // namespace orvyn::foundation::testing
