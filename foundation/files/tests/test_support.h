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

namespace orvyn::foundation::testing {

// The fault-injecting file system every test of this module may put in place.
using platform::fs::FaultRule;
using platform::fs::FaultyFileSystem;
using platform::fs::FsOp;
using platform::fs::ScopedFileSystem;
using platform::fs::VolumeInfo;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orvyn-files-XXXXXX").string();
    char* made = ::mkdtemp(pattern.data());
    if (made == nullptr)
      std::abort();
    m_path = made;
  }
  ~TempDir() {
    std::error_code ignored;
    // Read-only folders left by a test would stop the clean-up of a non-root user.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
        ::chmod(it->path().c_str(), 0755);
      }
    }
    std::filesystem::remove_all(m_path, ignored);
  }
  std::string Native(const std::string& relative) const { return m_path + "/" + relative; }
  Utf8String Path(const std::string& relative) const {
    return Utf8String(Native(relative).c_str());
  }
  const std::string& Root() const { return m_path; }

 private:
  std::string m_path;
};

inline void WriteText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

inline void MakeReadOnly(const std::string& path) {
  ::chmod(path.c_str(), 0444);
}

inline bool IsOwnerWritable(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWUSR) != 0;
}

// Names in a folder, sorted, for "nothing else was left behind" checks.
inline std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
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
