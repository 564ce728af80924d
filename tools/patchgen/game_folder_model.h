#pragma once
// The game folder that installing a patch leaves behind, starting from an empty folder: each
// change is made the way the applier makes it on disk, so that tests can hold a real install
// against it. A change the applier would refuse, or would carry out differently from what was
// asked, is refused here with the reason.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace orvyn::tools {

using Bytes = std::vector<uint8_t>;

class GameFolderModel {
 public:
  // Game-folder-relative path ('/' between components) -> content.
  const std::map<std::string, Bytes>& Files() const { return m_files; }
  // Every folder, parents included.
  const std::set<std::string>& Folders() const { return m_folders; }

  // The path as the applier joins it onto the game folder: '/' or '\' between components, empty
  // and "." components dropped. False for a path it refuses (absolute, drive form, "..", control
  // bytes, no component).
  static bool Normalize(const std::string& path, std::string& out);

  // Whether a file can be written at the path: inside the folder, not a folder, no file on the way.
  bool CheckFilePath(const std::string& path, std::string& why) const;

  // A folder and its missing parents (a folder chunk, or the make-folder file command).
  bool MakeFolder(const std::string& path, std::string& why);
  // A folder goes only when it is empty.
  bool RemoveFolder(const std::string& path, std::string& why);
  // A file add: the content goes at the offset. A file opened anew at offset 0 is emptied first;
  // the file the previous add left open is written into as it stands, even at offset 0.
  bool AddToFile(const std::string& path, uint64_t offset, const Bytes& content, std::string& why);
  bool DeleteFile(const std::string& path, std::string& why);
  // Every file of the expansion below the folder, and the folders this empties.
  bool RemoveExpansion(const std::string& path, uint16_t expansionId, std::string& why);
  // A data-file write ('H', 'A'): the file is created when missing and never emptied.
  bool WriteDataFile(const std::string& path, uint64_t offset, const Bytes& bytes,
                     std::string& why);
  // What the end of the walk and the work after it change: the open file is closed and every
  // database file directly in the game folder is deleted.
  void EndWalk();
  // Puts a file in place outside the walk (the repository list).
  void PutFile(const std::string& path, const Bytes& content);

 private:
  bool IsFolder(const std::string& path) const { return m_folders.count(path) != 0; }
  bool IsFile(const std::string& path) const { return m_files.count(path) != 0; }
  bool HasChildren(const std::string& folder) const;
  // True, with the reason, when a file stands where one of the path's parent folders should be.
  bool FileOnTheWay(const std::string& path, std::string& why) const;
  void AddParents(const std::string& path);
  void Overlay(const std::string& path, uint64_t offset, const Bytes& bytes);
  void RemoveExpansionBelow(const std::string& base, const std::string& folder,
                            uint16_t expansionId);

  std::map<std::string, Bytes> m_files;
  std::set<std::string> m_folders;
  // The file an install keeps open between adds; empty when none is.
  std::string m_openFile;
};

}  // namespace orvyn::tools
