/*
 * Keeps a game folder in memory as a map of files and a set of folders, and applies patch changes
 * to it. Public changes other than PutFile normalize their path first and return false with a
 * reason, changing nothing, when they refuse. Folders and files share one name space, so no path
 * may be both. The open file carries state from one AddToFile to the next, which makes the order
 * of calls matter: DeleteFile, RemoveExpansion and EndWalk close it.
 */
#include "tools/patchgen/game_folder_model.h"

#include <algorithm>
#include <cctype>

namespace orvyn::tools {
namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string& text, const std::string& ending) {
  return text.size() >= ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// The prefix as a whole folder name, as the expansion remover matches it.
bool StartsWithFolder(const std::string& text, const std::string& prefix) {
  return StartsWith(text, prefix) && (text.size() == prefix.size() || text[prefix.size()] == '/');
}

// Id 0 takes whatever is not below arcpack/ex or movie/ex. Other ids match whole folder names, so
// id 1 takes arcpack/ex1 and arcpack/ex1/sub but not arcpack/ex10.
bool BelongsToExpansion(const std::string& relative, uint16_t expansionId) {
  if (expansionId == 0)
    return !StartsWith(relative, "arcpack/ex") && !StartsWith(relative, "movie/ex");
  const std::string word = "ex" + std::to_string(expansionId);
  return StartsWithFolder(relative, "arcpack/" + word) ||
         StartsWithFolder(relative, "movie/" + word);
}

// Compares endings, not whole names, so movie/ex1/00000.bk2 is kept and a00000.bk2 would be too.
bool IsKeptByRemover(const std::string& relative) {
  static const char* const kKept[] = {".ver", "00000.bk2", "00001.bk2", "00002.bk2", "00003.bk2"};
  for (const char* kept : kKept) {
    if (EndsWith(relative, kept))
      return true;
  }
  return false;
}

// Direct children only: for folder a, a/b counts, while a/b/c and ab do not. The size test comes
// first so that the index at folder.size() stays in range.
bool IsChildOf(const std::string& path, const std::string& folder) {
  return path.size() > folder.size() + 1 && StartsWith(path, folder) &&
         path[folder.size()] == '/' && path.find('/', folder.size() + 1) == std::string::npos;
}

}  // namespace

bool GameFolderModel::Normalize(const std::string& path, std::string& out) {
  if (path.empty() || path[0] == '/' || path[0] == '\\')
    return false;
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
    return false;
  std::string joined;
  size_t start = 0;
  // Runs once more when start equals the size, which handles an empty part after a trailing slash.
  // For example, a//./b\c/ becomes a/b/c.
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos)
      end = path.size();
    const std::string part = path.substr(start, end - start);
    for (char c : part) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7F)
        return false;
    }
    if (part == "..")
      return false;
    if (!part.empty() && part != ".")
      joined += (joined.empty() ? "" : "/") + part;
    start = end + 1;
  }
  if (joined.empty())
    return false;
  // Written only on success, so a refused path leaves the caller's string as it was.
  out = joined;
  return true;
}

// A file already at the path is no obstacle, since writes go into existing files.
bool GameFolderModel::CheckFilePath(const std::string& path, std::string& why) const {
  std::string normal;
  if (!Normalize(path, normal)) {
    why = path + " does not name a place inside the game folder";
    return false;
  }
  if (IsFolder(normal)) {
    why = normal + " is a folder";
    return false;
  }
  return !FileOnTheWay(normal, why);
}

bool GameFolderModel::FileOnTheWay(const std::string& path, std::string& why) const {
  // Tests the parents only: for a/b/c these are a and a/b.
  for (size_t slash = path.find('/'); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    if (IsFile(path.substr(0, slash))) {
      why = path.substr(0, slash) + " is a file, not a folder";
      return true;
    }
  }
  return false;
}

bool GameFolderModel::HasChildren(const std::string& folder) const {
  auto isChild = [&](const std::string& path) { return IsChildOf(path, folder); };
  return std::any_of(m_folders.begin(), m_folders.end(), isChild) ||
         std::any_of(m_files.begin(), m_files.end(),
                     [&](const auto& entry) { return isChild(entry.first); });
}

void GameFolderModel::AddParents(const std::string& path) {
  for (size_t slash = path.find('/'); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    m_folders.insert(path.substr(0, slash));
  }
}

void GameFolderModel::Overlay(const std::string& path, uint64_t offset, const Bytes& bytes) {
  // Creates the entry when missing, so even an empty write leaves a file behind.
  Bytes& file = m_files[path];
  if (bytes.empty())
    return;
  const size_t start = static_cast<size_t>(offset);
  // Grows but never shrinks the file, and fills a gap with zeros: two bytes written at offset 6 of
  // a 4-byte file make it 8 long, with bytes 4 and 5 zero.
  if (file.size() < start + bytes.size())
    file.resize(start + bytes.size(), 0);
  std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(start));
}

bool GameFolderModel::MakeFolder(const std::string& path, std::string& why) {
  std::string normal;
  if (!Normalize(path, normal)) {
    why = path + " does not name a place inside the game folder";
    return false;
  }
  // The install would carry on without the folder; a description asking for it is a mistake.
  if (IsFile(normal)) {
    why = normal + " is a file, not a folder";
    return false;
  }
  if (FileOnTheWay(normal, why))
    return false;
  // Comes after all the checks, so a refused folder leaves no parents behind.
  AddParents(normal);
  m_folders.insert(normal);
  return true;
}

bool GameFolderModel::RemoveFolder(const std::string& path, std::string& why) {
  std::string normal;
  if (!Normalize(path, normal)) {
    why = path + " does not name a place inside the game folder";
    return false;
  }
  // A folder that is missing or still has children is left alone, and the call succeeds all the
  // same.
  if (IsFolder(normal) && !HasChildren(normal))
    m_folders.erase(normal);
  return true;
}

bool GameFolderModel::AddToFile(const std::string& path, uint64_t offset, const Bytes& content,
                                std::string& why) {
  if (!CheckFilePath(path, why))
    return false;
  std::string normal;
  Normalize(path, normal);
  // Adding 10 bytes at 0 and then more at 10 continues one file. A further add at 0 overwrites the
  // start and keeps the rest, unless another file was added to or the file was closed in between.
  if (normal != m_openFile) {
    // Opened anew: created with its folders when missing, emptied when the add starts at 0.
    AddParents(normal);
    if (offset == 0 || !IsFile(normal))
      m_files[normal].clear();
    m_openFile = normal;
  }
  Overlay(normal, offset, content);
  return true;
}

bool GameFolderModel::DeleteFile(const std::string& path, std::string& why) {
  std::string normal;
  if (!Normalize(path, normal)) {
    why = path + " does not name a place inside the game folder";
    return false;
  }
  // Closes the open file whichever file is deleted, so the next add at offset 0 empties its
  // target. Deleting a missing file succeeds, and parent folders stay.
  m_openFile.clear();
  m_files.erase(normal);
  return true;
}

bool GameFolderModel::RemoveExpansion(const std::string& path, uint16_t expansionId,
                                      std::string& why) {
  std::string normal;
  if (!Normalize(path, normal)) {
    why = path + " does not name a place inside the game folder";
    return false;
  }
  // The install fails on a path that is not a folder.
  if (!IsFolder(normal)) {
    why = normal + " is not a folder of the game folder";
    return false;
  }
  m_openFile.clear();
  RemoveExpansionBelow(normal, normal, expansionId);
  return true;
}

void GameFolderModel::RemoveExpansionBelow(const std::string& base, const std::string& folder,
                                           uint16_t expansionId) {
  // Names are judged relative to the folder the removal began at; the 1 skips the slash.
  auto relative = [&](const std::string& path) { return path.substr(base.size() + 1); };
  // Collected before any work, because the recursion erases from m_folders and could invalidate
  // the iterator of a loop over it.
  std::vector<std::string> folders;
  for (const std::string& path : m_folders) {
    if (IsChildOf(path, folder))
      folders.push_back(path);
  }
  for (const std::string& child : folders) {
    const std::string name = relative(child);
    // These two are entered for every id but never erased themselves, even when they end up empty.
    if (name == "arcpack" || name == "movie") {
      RemoveExpansionBelow(base, child, expansionId);
    } else if (BelongsToExpansion(name, expansionId)) {
      RemoveExpansionBelow(base, child, expansionId);
      // Asked after the recursion: a kept file, such as one ending in .ver, keeps its folder too.
      if (!HasChildren(child))
        m_folders.erase(child);
    }
  }
  std::vector<std::string> doomed;
  for (const auto& [path, content] : m_files) {
    if (!IsChildOf(path, folder))
      continue;
    const std::string name = relative(path);
    const size_t slash = name.rfind('/');
    // A file belongs to the expansion of its folder: arcpack/ex1/data is judged as arcpack/ex1. A
    // file directly in the base has no folder part and is judged by its own name, so id 0 takes
    // it.
    const std::string owner = slash == std::string::npos ? name : name.substr(0, slash);
    if (BelongsToExpansion(owner, expansionId) && !IsKeptByRemover(name))
      doomed.push_back(path);
  }
  for (const std::string& path : doomed)
    m_files.erase(path);
}

bool GameFolderModel::WriteDataFile(const std::string& path, uint64_t offset, const Bytes& bytes,
                                    std::string& why) {
  if (!CheckFilePath(path, why))
    return false;
  std::string normal;
  Normalize(path, normal);
  // Leaves m_openFile alone, so an add that follows still continues the file it had open.
  AddParents(normal);
  Overlay(normal, offset, bytes);
  return true;
}

void GameFolderModel::EndWalk() {
  m_openFile.clear();
  for (auto it = m_files.begin(); it != m_files.end();) {
    if (it->first.find('/') == std::string::npos && EndsWith(it->first, ".ardb")) {
      // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
      it = m_files.erase(it);
    } else {
      ++it;
    }
  }
}

void GameFolderModel::PutFile(const std::string& path, const Bytes& content) {
  // Takes the path as it stands, so the caller has to pass it in normalized form.
  AddParents(path);
  m_files[path] = content;
}

}  // namespace orvyn::tools
