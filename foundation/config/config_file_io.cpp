#include "foundation/config/config_file_io.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <new>

#include "platform/fs/file_system.h"

namespace orvyn::foundation::config_io {
namespace fs = orvyn::platform::fs;

ConfigResult ReadWholeFile(const std::string& path, std::string& data) {
  data.clear();
  fs::FileSystem& system = fs::CurrentFileSystem();
  std::unique_ptr<fs::FileHandle> file;
  if (system.Open(path, fs::Access::Read, fs::Disposition::OpenExisting, file) != 0) {
    return CONFIG_RESULT_IO_ERROR;
  }
  uint64_t size = 0;
  if (file->GetSize(size) != 0 || size > kMaxConfigFileBytes) return CONFIG_RESULT_IO_ERROR;
  try {
    data.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return CONFIG_RESULT_NO_MEMORY;
  }
  size_t total = 0;
  while (total < data.size()) {
    size_t done = 0;
    if (file->Read(data.data() + total, data.size() - total, done) != 0 || done == 0) break;
    total += done;
  }
  if (total != data.size()) {
    std::string().swap(data);
    return CONFIG_RESULT_IO_ERROR;
  }
  return CONFIG_RESULT_OK;
}

namespace {

std::string TemporaryNameFor(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + "." + std::to_string(static_cast<long>(getpid())) + "." +
         std::to_string(counter.fetch_add(1)) + ".tmp";
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

ConfigResult ReplaceFile(const std::string& path, const char* bytes, size_t count) {
  fs::FileSystem& system = fs::CurrentFileSystem();
  const std::string temporary = TemporaryNameFor(path);
  std::unique_ptr<fs::FileHandle> file;
  if (system.Open(temporary, fs::Access::Write, fs::Disposition::CreateNew, file) != 0) {
    return CONFIG_RESULT_IO_ERROR;
  }
  bool ok = true;
  size_t total = 0;
  while (ok && total < count) {
    size_t done = 0;
    if (file->Write(bytes + total, count - total, done) != 0 || done == 0) ok = false;
    total += done;
  }
  ok = ok && file->Sync() == 0;
  ok = file->Close() == 0 && ok;
  file.reset();
  ok = ok && system.Rename(temporary, path) == 0;
  if (!ok) {
    system.Unlink(temporary);
    return CONFIG_RESULT_IO_ERROR;
  }
  // The rename itself reaches the disk with the folder; the new file is complete either way.
  system.SyncDirectory(DirectoryOf(path));
  return CONFIG_RESULT_OK;
}

bool MoveAside(const std::string& path) {
  return fs::CurrentFileSystem().Rename(path, path + ".bad") == 0;
}

}  // namespace orvyn::foundation::config_io
