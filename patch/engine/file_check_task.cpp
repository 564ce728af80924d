/*
 * Common ground of the per-file check tasks: splitting the path, providing the read buffer and
 * telling by name which files are checked.
 */
#include "patch/engine/file_check_task.h"

#include <cstring>

#include "foundation/files/path_util.h"

namespace orvyn::patch {

FileCheckTask::FileCheckTask(const Utf8String& fullPath, int32_t prefixLength)
    : m_prefixLength(prefixLength), m_fullPath(fullPath) {
  // The extra byte is the separator after the folder: with prefix length 4, "game/a.dat0" gives
  // "a.dat0". A path too short for that gives an empty name.
  size_t skip = static_cast<size_t>(prefixLength) + 1;
  m_relativePath = skip <= fullPath.ByteLength() ? fullPath.SubstrBytes(skip) : Utf8String();
}

FileCheckTask::~FileCheckTask() = default;

uint8_t* FileCheckTask::ReadBuffer() {
  if (m_lentBuffer != nullptr)
    return m_lentBuffer;
  if (!m_buffer)
    m_buffer = std::make_unique_for_overwrite<uint8_t[]>(CHECK_READ_PIECE);
  return m_buffer.get();
}

bool IsArcPackFile(const Utf8String& path) {
  const char* text = path.CStr();
  const char* dot = std::strrchr(text, '.');
  if (dot == nullptr)
    return false;
  const char* ext = dot + 1;
  if (std::strcmp(ext, "index") == 0 || std::strcmp(ext, "index2") == 0)
    return true;
  // The length test comes first, so "dat10" is refused as well as "dat8". Case matters: "DAT0"
  // does not match.
  return std::strlen(ext) == 4 && std::strncmp(ext, "dat", 3) == 0 && ext[3] >= '0' &&
         ext[3] <= '7';
}

bool IsFileInfoList(const Utf8String& path) {
  return foundation::PathUtil::GetFileName(path) == "fileinfo.fiin";
}

}  // namespace orvyn::patch
