#include "patch/engine/output_file_cache.h"

#include <new>

#include "foundation/errors/error_code_stack.h"
#include "patch/engine/engine_codes.h"
#include "platform/fs/file_system.h"

namespace orvyn::patch {
namespace {

constexpr int OPEN_ATTEMPTS = 16;
constexpr std::uint32_t OPEN_RETRY_MS = 2000;

}  // namespace

int OutputFileCache::Open(const foundation::Utf8String& path, const char* mode,
                          foundation::Win32File** file) {
  *file = nullptr;
  if (m_path && m_file && *m_path == path) {
    *file = m_file.get();
    return 0;
  }
  Close();
  m_file.reset(new (std::nothrow) foundation::Win32File());
  if (!m_file)
    return ERR_FILEOP_FILE_OBJECT;
  m_path.reset(new (std::nothrow) foundation::Utf8String());
  if (!m_path)
    return ERR_FILEOP_PATH_OBJECT;
  for (int attempt = 0; attempt < OPEN_ATTEMPTS; ++attempt) {
    if (m_file->Open(path, mode, 0)) {
      ++m_opens;
      *m_path = path;
      *file = m_file.get();
      return 0;
    }
    foundation::ErrorCodeStack::Clear();
    if (attempt + 1 < OPEN_ATTEMPTS)
      platform::fs::CurrentFileSystem().SleepMs(OPEN_RETRY_MS);
  }
  Close();
  return ERR_FILEOP_OPEN;
}

void OutputFileCache::Close() {
  m_file.reset();
  m_path.reset();
}

}  // namespace orvyn::patch
