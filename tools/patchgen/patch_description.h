#pragma once
// Turns the text description of a patch (see main.cpp) into the patch file and the game files
// that installing it yields.

#include <cstdint>
#include <string>

#include "tools/patchgen/game_folder_model.h"
#include "tools/patchgen/zipatch_builder.h"

namespace orvyn::tools {

struct GeneratedPatch {
  ZiPatchBuilder patch;
  // What an install of the patch into an empty game folder ends with.
  GameFolderModel game;
  // The platform whose block byte order the install decodes the next commands with: none (-1)
  // until the first target command.
  int platformId = -1;
};

// Parses the description; on failure returns false with a message naming the line.
bool BuildFromDescription(const std::string& text, const std::string& baseFolder,
                          GeneratedPatch& out, std::string& error);

// ArcPack blocks that store the plain bytes without trying to compress them.
Bytes EncodeStoredBlocks(const Bytes& plain, int platformId = -1);

// A target command; as in an install, only the first one that names a platform counts.
void AddTarget(GeneratedPatch& out, int16_t platformId);

// These two add nothing and return false, with the reason in *why, when an install would not end
// with what they describe. Block headers follow the platform in effect (out.platformId).
// A data-file set (header commands, 'A' commands, index file) for the source bytes.
bool AddArcPackSet(GeneratedPatch& out, uint16_t category, uint16_t sub, const Bytes& source,
                   bool stored, std::string* why = nullptr);
// A game file as 'F' adds of at most pieceSize plain bytes each.
bool AddGameFile(GeneratedPatch& out, const std::string& path, const Bytes& content, bool stored,
                 size_t pieceSize = 1 << 20, std::string* why = nullptr);

}  // namespace orvyn::tools
