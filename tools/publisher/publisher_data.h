#pragma once
// The publisher's data folder: "patches.list" names, per repository and in install order, the
// patch files under the folder (never through a link), the version each brings and the bytes per
// hashed block. Lines are
// tab-separated "<repository> <version> <folder>/<file> <block size>"; '#' starts a comment.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fs/file_system.h"

namespace orvyn::tools {

struct PublishedPatch {
  std::string repository;
  std::string version;
  std::string relativePath;  // "<folder>/<file>" below the data folder
  std::uint64_t blockSize = 0;
  std::uint64_t size = 0;
  std::string hashList;  // 40 lowercase hex digits per block, joined by ','
};

class PublisherData {
 public:
  // Reads the list and hashes every file; false with a reason.
  bool Load(const std::string& folder, std::string& error);
  const std::string& Folder() const { return m_folder; }
  const std::vector<PublishedPatch>& Patches() const { return m_patches; }
  // The patches a deliverable at `version` still needs, in order: those after the one that brings
  // `version`, or all of them when no patch brings it.
  std::vector<PublishedPatch> Needed(const std::string& repository,
                                     const std::string& version) const;
  const PublishedPatch* Find(const std::string& relativePath) const;

  // SHA-1 texts of the file's consecutive blocks; false when unreadable or blockSize is 0.
  static bool HashFile(const std::string& path, std::uint64_t blockSize, std::uint64_t& size,
                       std::string& hashList);
  static bool HashBlocks(platform::fs::FileHandle& file, std::uint64_t blockSize,
                         std::uint64_t& size, std::string& hashList);
  // "<file name>/<size>/<sha1>" as the game check sends it for one boot program.
  static bool FileHashEntry(const std::string& path, std::string& out);

 private:
  std::string m_folder;
  std::vector<PublishedPatch> m_patches;
};

}  // namespace orvyn::tools
