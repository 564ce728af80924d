/*
 * Keeps one output file open across calls and swaps it when a different path is asked for. A file
 * is held either in place (m_file) or as a replacement (m_replacement), with m_path naming it;
 * m_madeWhole names instead a file written elsewhere. Open ends the old file through Close, which
 * commits a replacement, while Abandon empties all four without a commit. The last replacement
 * therefore needs a Close of its own to reach its target.
 */
#include "patch/engine/output_file_cache.h"

#include <cstring>
#include <new>

#include "foundation/errors/error_code_stack.h"
#include "foundation/files/beneath_files.h"
#include "patch/engine/engine_codes.h"
#include "platform/fs/file_system.h"

namespace orvyn::patch {

int OutputFileCache::OpenOnce(const foundation::Utf8String& folder,
                              const foundation::Utf8String& relative, const char* mode) {
  if (!m_replaceWhole)
    return m_opener.OpenOnce(folder, relative, mode, *m_file);
  // An add into the middle keeps what the target holds around it, as it would in place.
  return m_replacement->Open(folder, relative, std::strchr(mode, 'r') != nullptr) ? 0
                                                                                  : ERR_FILEOP_OPEN;
}

bool OutputFileCache::PlaceForFileMadeWhole(const foundation::Utf8String& folder,
                                            const foundation::Utf8String& relative,
                                            FilePlace* place) {
  // Abandon commits nothing, so this may be called only while MayMakeFilesWhole holds and no
  // replacement is open.
  Abandon();
  if (!m_opener.PlaceIn(folder, relative, place))
    return false;
  m_madeWhole.reset(new (std::nothrow) foundation::Utf8String(PathOf(folder, relative)));
  return true;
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
  // The file made whole stands for one left open: it is written on as it is.
  if (StandsOpen(folder, relative))
    mode = "r+b";
  // StandsOpen had to be asked first, since Close clears m_madeWhole.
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
  const int code = WithOpenAttempts([&](int) { return OpenOnce(folder, relative, mode); });
  if (code != 0) {
    Abandon();
    return code;
  }
  // Counted and named after the open succeeded, so a failed path cannot match in Holds.
  ++m_opens;
  *m_path = path;
  *file = m_file ? m_file.get() : &m_replacement->File();
  return 0;
}

int OutputFileCache::Close() {
  int code = 0;
  if (m_replacement && m_replacement->IsOpen() && !m_replacement->Commit()) {
    // The target is read before Abandon frees the replacement; the cache ends up empty even when
    // the commit fails.
    foundation::ErrorCodeStack::SetMessage(m_replacement->Target());
    code = ERR_ARC_SHORT_WRITE;
  }
  Abandon();
  return code;
}

void OutputFileCache::Abandon() {
  m_madeWhole.reset();
  m_file.reset();
  m_replacement.reset();
  m_path.reset();
}

}  // namespace orvyn::patch
