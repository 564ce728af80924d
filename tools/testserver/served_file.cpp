/*
 * Splits a served path into folder and name, so that the folder is opened beneath the root before
 * the name is checked and opened within it. A step that fails gives null. Reading then works on
 * the open handle, by offset.
 */
#include "tools/testserver/served_file.h"

namespace orvyn::tools {

std::unique_ptr<platform::fs::FileHandle> OpenServedFile(const std::string& root,
                                                         const std::string& relative) {
  // One leading slash is dropped: "/a/b.txt" gives folder "a" and name "b.txt", while "b.txt"
  // gives an empty folder path.
  const std::string path = !relative.empty() && relative[0] == '/' ? relative.substr(1) : relative;
  const auto slash = path.rfind('/');
  const std::string folderPath = slash == std::string::npos ? std::string() : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::unique_ptr<platform::fs::FolderHandle> folder;
  if (platform::fs::RealFileSystem().OpenFolderBeneath(root, folderPath, false, folder) != 0)
    return nullptr;
  platform::fs::FileStatus status;
  if (folder->Status(name, status) != 0 || status.kind != platform::fs::EntryKind::Regular)
    return nullptr;
  std::unique_ptr<platform::fs::FileHandle> file;
  if (folder->Open(name, platform::fs::Access::Read, platform::fs::Disposition::OpenExisting,
                   file) != 0) {
    return nullptr;
  }
  return file;
}

std::string ReadServedBytes(platform::fs::FileHandle& file, std::uint64_t offset,
                            std::size_t count) {
  std::string bytes(count, '\0');
  std::int64_t position = 0;
  if (file.Seek(static_cast<std::int64_t>(offset), platform::fs::SeekOrigin::Begin, position) !=
      0) {
    return {};
  }
  std::size_t filled = 0;
  // A read may bring less than asked, so it repeats until count bytes are in; no bytes or an error
  // ends it.
  while (filled < count) {
    std::size_t got = 0;
    if (file.Read(bytes.data() + filled, count - filled, got) != 0 || got == 0)
      break;
    filled += got;
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace orvyn::tools
