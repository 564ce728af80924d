#include "patch/engine/output_file_cache.h"

#include <cstring>
#include <new>

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/beneath_files.h"
#include "patch/engine/engine_codes.h"
#include "platform/fs/file_system.h"

namespace orvyn::patch {
namespace {

constexpr int OPEN_ATTEMPTS = 16;
constexpr std::uint32_t OPEN_RETRY_MS = 2000;

}  // namespace

int OutputFileCache::OpenOnce(const foundation::Utf8String& folder,
                              const foundation::Utf8String& relative, const char* mode) {
  if (!m_replaceWhole)
    return OpenInPlace(folder, relative, mode);
  // An add into the middle keeps what the target holds around it, as it would in place.
  return m_replacement->Open(folder, relative, std::strchr(mode, 'r') != nullptr) ? 0
                                                                                  : ERR_FILEOP_OPEN;
}

int OutputFileCache::OpenInPlace(const foundation::Utf8String& folder,
                                 const foundation::Utf8String& relative, const char* mode) {
  foundation::Utf8String folderPart;
  foundation::Utf8String name;
  foundation::SplitBeneath(relative, &folderPart, &name);
  const foundation::Utf8String folderPath = PathOf(folder, folderPart);
  if (!m_folder || !m_folderPath || *m_folderPath != folderPath) {
    ForgetFolder();
    // Writing modes make the missing folders, as opening the path did.
    m_folder = foundation::OpenFolderBeneath(folder, folderPart, std::strchr(mode, 'r') == nullptr);
    if (!m_folder)
      return ERR_FILEOP_OPEN;
    m_folderPath.reset(new (std::nothrow) foundation::Utf8String(folderPath));
  }
  if (OpenNew(name, mode))
    return 0;
  // A link is refused, not waited out.
  platform::fs::FileStatus status;
  const bool link =
      m_folder->Status(name.CStr(), status) == 0 && status.kind == platform::fs::EntryKind::Symlink;
  // The next attempt reaches the folder from the top again.
  ForgetFolder();
  return link ? ERR_FILEOP_BAD_PATH : ERR_FILEOP_OPEN;
}

// Most files an install writes from their start are not there yet: created so, the system needs
// to be asked nothing more about what was opened. One that is there is opened as the mode says.
bool OutputFileCache::OpenNew(const foundation::Utf8String& name, const char* mode) {
  if (std::strcmp(mode, "w+b") != 0)
    return m_file->OpenIn(*m_folder, name, mode);
  // The refused attempt leaves the walk's error state as it was.
  foundation::ErrorCodeList before;
  const bool held = !foundation::ErrorCodeStack::IsEmpty();
  if (held)
    foundation::ErrorCodeStack::CopyToList(before);
  if (m_file->OpenIn(*m_folder, name, "w+bx"))
    return true;
  if (held)
    foundation::ErrorCodeStack::ReplaceWithList(before);
  else
    foundation::ErrorCodeStack::Clear();
  return m_file->OpenIn(*m_folder, name, mode);
}

bool OutputFileCache::HoldsFolderOf(const foundation::Utf8String& folder,
                                    const foundation::Utf8String& relative) const {
  if (!m_folder || !m_folderPath)
    return false;
  foundation::Utf8String folderPart;
  foundation::Utf8String name;
  foundation::SplitBeneath(relative, &folderPart, &name);
  return !name.IsEmpty() && *m_folderPath == PathOf(folder, folderPart);
}

int OutputFileCache::Open(const foundation::Utf8String& folder,
                          const foundation::Utf8String& relative, const char* mode,
                          foundation::Win32File** file) {
  *file = nullptr;
  const foundation::Utf8String path = PathOf(folder, relative);
  if (Holds(folder, relative)) {
    *file = m_file ? m_file.get() : &m_replacement->File();
    return 0;
  }
  if (const int code = Close(); code != 0)
    return code;
  if (m_replaceWhole)
    m_replacement.reset(new (std::nothrow) foundation::ReplacementFile());
  else
    m_file.reset(new (std::nothrow) foundation::Win32File());
  if (!m_file && !m_replacement)
    return ERR_FILEOP_FILE_OBJECT;
  m_path.reset(new (std::nothrow) foundation::Utf8String());
  if (!m_path)
    return ERR_FILEOP_PATH_OBJECT;
  for (int attempt = 0; attempt < OPEN_ATTEMPTS; ++attempt) {
    const int code = OpenOnce(folder, relative, mode);
    if (code == 0) {
      ++m_opens;
      *m_path = path;
      *file = m_file ? m_file.get() : &m_replacement->File();
      return 0;
    }
    foundation::ErrorCodeStack::Clear();
    if (code == ERR_FILEOP_BAD_PATH) {
      Abandon();
      return code;
    }
    if (attempt + 1 < OPEN_ATTEMPTS)
      platform::fs::CurrentFileSystem().SleepMs(OPEN_RETRY_MS);
  }
  Abandon();
  return ERR_FILEOP_OPEN;
}

int OutputFileCache::Close() {
  int code = 0;
  if (m_replacement && m_replacement->IsOpen() && !m_replacement->Commit()) {
    foundation::ErrorCodeStack::SetMessage(m_replacement->Target());
    code = ERR_ARC_SHORT_WRITE;
  }
  Abandon();
  return code;
}

void OutputFileCache::Abandon() {
  m_file.reset();
  m_replacement.reset();
  m_path.reset();
}

}  // namespace orvyn::patch
