/*
 * Turns the tab-separated patch list of a data folder into a table in memory, hashing each listed
 * file on the way, and answers lookups on that table. Load splits and checks a line, opens its
 * patch through OpenServedFile and hands the open file to HashBlocks, which finds the size and the
 * block digests in one pass. Needed and Find only read the table, so they have nothing to give
 * before Load has run. The table keeps the order of the list, and Needed relies on it as the
 * install order.
 */
#include "tools/publisher/publisher_data.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/codec/sha1_context.h"
#include "tools/testserver/served_file.h"

namespace orvyn::tools {

namespace {

// A '/' or '\' fails the character test and "." and ".." are refused by name, so a name that
// passes cannot lead out of its folder.
bool IsPlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..")
    return false;
  for (char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
          c == '_' || c == '-')) {
      return false;
    }
  }
  return true;
}

// Closes the running digest; HashBlocks resets the context before it feeds the next block. Each
// byte gives two digits, so 0x0a becomes "0a" and the text is 40 characters long.
std::string HexDigest(foundation::Sha1Context& sha) {
  std::uint8_t digest[20];
  sha.Result(digest);
  std::string text;
  for (std::uint8_t byte : digest) {
    char hex[3];
    std::snprintf(hex, sizeof(hex), "%02x", byte);
    text += hex;
  }
  return text;
}

}  // namespace

bool PublisherData::HashFile(const std::string& path, std::uint64_t blockSize, std::uint64_t& size,
                             std::string& hashList) {
  std::unique_ptr<platform::fs::FileHandle> file;
  if (platform::fs::RealFileSystem().Open(path, platform::fs::Access::Read,
                                          platform::fs::Disposition::OpenExisting, file) != 0) {
    return false;
  }
  return HashBlocks(*file, blockSize, size, hashList);
}

bool PublisherData::HashBlocks(platform::fs::FileHandle& file, std::uint64_t blockSize,
                               std::uint64_t& size, std::string& hashList) {
  // With blocks of 0 bytes each read would ask for nothing and the loop would take that for the
  // end of the file.
  if (blockSize == 0)
    return false;
  hashList.clear();
  size = 0;
  std::vector<char> buffer(1 << 20);
  foundation::Sha1Context sha;
  sha.Reset();
  std::uint64_t inBlock = 0;
  for (;;) {
    // A read never crosses the end of a block, so the digest can be closed exactly there. With
    // blocks of 1,500,000 bytes the first read asks for 1,048,576 and, if that is filled, the next
    // for 451,424.
    const std::uint64_t want = std::min<std::uint64_t>(buffer.size(), blockSize - inBlock);
    std::size_t got = 0;
    if (file.Read(buffer.data(), static_cast<std::size_t>(want), got) != 0)
      return false;
    // No error and no bytes is the end of the file. A short read is fine, as the counters advance
    // by what came.
    if (got == 0)
      break;
    sha.Input(buffer.data(), static_cast<std::uint32_t>(got));
    size += got;
    inBlock += got;
    if (inBlock == blockSize) {
      if (!hashList.empty())
        hashList += ",";
      hashList += HexDigest(sha);
      sha.Reset();
      inBlock = 0;
    }
  }
  // The rest after the last full block gets its own digest: 2,500 bytes in blocks of 1,000 give
  // three. An empty file gets the digest of no bytes, so the list is never empty on success.
  if (inBlock > 0 || size == 0) {
    if (!hashList.empty())
      hashList += ",";
    hashList += HexDigest(sha);
  }
  return true;
}

bool PublisherData::FileHashEntry(const std::string& path, std::string& out) {
  // The path is taken as UTF-8, whatever narrow code page the platform uses.
  std::ifstream file(std::filesystem::path(std::u8string(path.begin(), path.end())),
                     std::ios::binary);
  if (!file)
    return false;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  const std::string content = bytes.str();
  foundation::Sha1Context sha;
  sha.Reset();
  sha.Input(content.data(), static_cast<std::uint32_t>(content.size()));
  const auto slash = path.find_last_of('/');
  // For "boot/a.exe" with 3 bytes this gives "a.exe/3/" and the 40 digits.
  out = (slash == std::string::npos ? path : path.substr(slash + 1)) + "/" +
        std::to_string(content.size()) + "/" + HexDigest(sha);
  return true;
}

bool PublisherData::Load(const std::string& folder, std::string& error) {
  m_folder = folder;
  // Loading again replaces the table. After a failure it holds the patches of the lines before the
  // bad one.
  m_patches.clear();
  const std::string listPath = folder + "/patches.list";
  std::ifstream list(std::filesystem::path(std::u8string(listPath.begin(), listPath.end())));
  if (!list) {
    error = "cannot read " + folder + "/patches.list";
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(list, line)) {
    // Blank and comment lines count too, so the number in a reason matches the file.
    ++number;
    // Without this a blank line of a file with CRLF endings would count as one field and fail the
    // load.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.empty() || line[0] == '#')
      continue;
    std::vector<std::string> fields;
    std::stringstream stream(line);
    for (std::string field; std::getline(stream, field, '\t');)
      fields.push_back(field);
    if (fields.size() != 4) {
      error = "line " + std::to_string(number) + ": four tab-separated fields expected";
      return false;
    }
    PublishedPatch patch;
    patch.repository = fields[0];
    patch.version = fields[1];
    patch.relativePath = fields[2];
    // Text that is no number becomes 0, which HashBlocks refuses below.
    patch.blockSize = std::strtoull(fields[3].c_str(), nullptr, 10);
    // Only the first slash splits the path; another one stays in the file part and is refused
    // there. "p/a.patch" passes, "p/q/a.patch" does not.
    const auto slash = patch.relativePath.find('/');
    if (slash == std::string::npos || !IsPlainName(patch.relativePath.substr(0, slash)) ||
        !IsPlainName(patch.relativePath.substr(slash + 1))) {
      error =
          "line " + std::to_string(number) + ": the path must be <folder>/<file> of plain names";
      return false;
    }
    // Only what lies inside the folder is published: a linked folder or file is not.
    auto file = OpenServedFile(folder, patch.relativePath);
    if (!file || !HashBlocks(*file, patch.blockSize, patch.size, patch.hashList)) {
      error = "line " + std::to_string(number) + ": cannot hash " + patch.relativePath;
      return false;
    }
    m_patches.push_back(std::move(patch));
  }
  return true;
}

std::vector<PublishedPatch> PublisherData::Needed(const std::string& repository,
                                                  const std::string& version) const {
  std::vector<PublishedPatch> chain;
  for (const auto& patch : m_patches) {
    if (patch.repository == repository)
      chain.push_back(patch);
  }
  // With versions 1, 2 and 3 in the chain, 1 gives 2 and 3, 3 gives nothing, and an unknown
  // version falls through to the whole chain.
  for (std::size_t i = 0; i < chain.size(); ++i) {
    if (chain[i].version == version)
      return std::vector<PublishedPatch>(chain.begin() + static_cast<long>(i) + 1, chain.end());
  }
  return chain;
}

// The pointer leads into the table and holds until the next Load.
const PublishedPatch* PublisherData::Find(const std::string& relativePath) const {
  for (const auto& patch : m_patches) {
    if (patch.relativePath == relativePath)
      return &patch;
  }
  return nullptr;
}

}  // namespace orvyn::tools
