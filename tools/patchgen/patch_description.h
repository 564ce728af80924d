#pragma once
// Turns the text description of a patch (see main.cpp) into the patch file and the game files
// that installing it yields.

#include <map>
#include <set>
#include <string>

#include "tools/patchgen/zipatch_builder.h"

namespace orvyn::tools {

struct GeneratedPatch {
  ZiPatchBuilder patch;
  // Game-folder-relative path -> the whole content the install ends with.
  std::map<std::string, Bytes> files;
  // Folders the install ends with that may hold no file.
  std::set<std::string> folders;
};

// Parses the description; on failure returns false with a message naming the line.
bool BuildFromDescription(const std::string& text, const std::string& baseFolder,
                          GeneratedPatch& out, std::string& error);

// ArcPack blocks that store the plain bytes without trying to compress them.
Bytes EncodeStoredBlocks(const Bytes& plain);

// Adds a data-file set (header commands, 'A' commands, index file) for the source bytes.
void AddArcPackSet(GeneratedPatch& out, uint16_t category, uint16_t sub, const Bytes& source,
                   bool stored);
// Adds a game file as 'F' adds of at most pieceSize plain bytes each.
void AddGameFile(GeneratedPatch& out, const std::string& path, const Bytes& content, bool stored,
                 size_t pieceSize = 1 << 20);

}  // namespace orvyn::tools
