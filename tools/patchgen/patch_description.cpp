/*
 * Reads the description line by line and keeps two results in step: the list of patch commands and
 * a model of the folder they lead to. BuildFromDescription branches on the first word of a line;
 * the content verbs go on to AddGameFile or AddArcPackSet, which encode the bytes and add to both
 * sides. The stored flag and the platform id last from one line to the next, so a line's place
 * decides how its blocks are encoded. The header goes in before any other command and the end
 * chunk after all of them. The first mistake ends the run.
 */
#include "tools/patchgen/patch_description.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "patch/engine/arcpack_block_codec.h"
#include "patch/engine/arcpack_paths.h"
#include "patch/engine/byte_order.h"
#include "patch/engine/repository_table.h"
#include "tools/patchgen/arcpack_builder.h"

namespace orvyn::tools {
namespace {

// Replaces what out held, and an empty file succeeds with an empty out. Binary mode matters on
// Windows, where text mode would turn CR LF into LF and change the bytes.
bool ReadWholeFile(const std::string& path, Bytes& out) {
  // The path is UTF-8: a narrow one would be read in the ANSI code page on Windows.
  std::ifstream in(std::filesystem::path(std::u8string(path.begin(), path.end())),
                   std::ios::binary);
  if (!in)
    return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// A hexadecimal word of 1 to maxDigits digits.
bool ParseHexWord(const std::string& word, size_t maxDigits, uint32_t* value) {
  return !word.empty() && word.size() <= maxDigits &&
         patch::ArcPackPaths::ParseHexDigits(word.data(), word.size(), value);
}

// Category 0x0a with sub id 0 gives the file name 0a0000.win32.dat0. The widths are minimums: a
// category above 0xff would print more than two digits.
std::string DataFileRelative(uint16_t category, uint16_t sub, const char* ending) {
  char text[128];
  std::string folder = patch::ArcPackPaths::FolderWord(sub).CStr();
  std::snprintf(text, sizeof text, "arcpack/%s/%02x%04x.win32.%s", folder.c_str(), category, sub,
                ending);
  return text;
}

}  // namespace

// Each block is four 32-bit header fields, the plain bytes, then zeros up to the block alignment.
// Empty input gives no blocks.
Bytes EncodeStoredBlocks(const Bytes& plain, int platformId) {
  Bytes out;
  out.reserve(plain.size() + plain.size() / 100 + 256);
  for (size_t offset = 0; offset < plain.size(); offset += patch::BLOCK_MAX_PLAIN) {
    uint32_t piece =
        static_cast<uint32_t>(std::min<size_t>(patch::BLOCK_MAX_PLAIN, plain.size() - offset));
    size_t start = out.size();
    size_t padded = patch::PadToBlockAlignment(patch::BLOCK_HEADER_SIZE + piece);
    out.resize(start + padded, 0);
    // Taken after the resize, which may move the buffer. The resize also zeroed the new bytes, so
    // the padding needs no further step.
    uint8_t* block = out.data() + start;
    const uint32_t fields[4] = {patch::BLOCK_HEADER_SIZE, 0, patch::BLOCK_STORED_MARKER, piece};
    for (int f = 0; f < 4; ++f)
      patch::StoreBlockField(block + 4 * f, fields[f], platformId);
    std::memcpy(block + patch::BLOCK_HEADER_SIZE, plain.data() + offset, piece);
  }
  return out;
}

void AddTarget(GeneratedPatch& out, int16_t platformId) {
  out.patch.Target(platformId, 0);
  // Blocks added before this point keep the byte order they were encoded with; only later ones
  // follow the platform.
  if (out.platformId == -1)
    out.platformId = platformId;
}

// The path is checked before either side changes. pieceSize must be at least 1, or the offset
// would never advance through content that is not empty.
bool AddGameFile(GeneratedPatch& out, const std::string& path, const Bytes& content, bool stored,
                 size_t pieceSize, std::string* why) {
  std::string reason;
  if (!out.game.CheckFilePath(path, reason)) {
    if (why != nullptr)
      *why = reason;
    return false;
  }
  auto encode = [&](const Bytes& plain) {
    return stored ? EncodeStoredBlocks(plain, out.platformId) : EncodeBlocks(plain, out.platformId);
  };
  // Offsets count plain bytes, not encoded ones: 2,500,000 bytes in pieces of 1,048,576 are added
  // at 0, 1048576 and 2097152, the last piece holding 402,848 bytes.
  size_t offset = 0;
  // The body runs once even for empty content, so an empty file still gets an add at offset 0. A
  // loop tested at the top would leave it out of the patch.
  do {
    const size_t end = std::min(content.size(), offset + pieceSize);
    const Bytes piece(content.begin() + static_cast<std::ptrdiff_t>(offset),
                      content.begin() + static_cast<std::ptrdiff_t>(end));
    out.patch.FileAddBlocks(path, offset, encode(piece));
    out.game.AddToFile(path, offset, piece, reason);
    offset = end;
  } while (offset < content.size());
  return true;
}

bool AddArcPackSet(GeneratedPatch& out, uint16_t category, uint16_t sub, const Bytes& source,
                   bool stored, std::string* why) {
  const std::string dataPath = DataFileRelative(category, sub, "dat0");
  const std::string indexPath = DataFileRelative(category, sub, "index");
  std::string reason;
  // Both names are checked before the first command, so a refused index path cannot leave a data
  // file behind without its index.
  if (!out.game.CheckFilePath(dataPath, reason) || !out.game.CheckFilePath(indexPath, reason)) {
    if (why != nullptr)
      *why = reason;
    return false;
  }
  // Encoded whole before any command is added, because the second header block is made from the
  // finished region.
  Bytes region =
      stored ? EncodeStoredBlocks(source, out.platformId) : EncodeBlocks(source, out.platformId);
  Bytes first = MakeDataFileFirstBlock(0);
  Bytes second = MakeDataFileSecondBlock(region);
  out.patch.DataHeader(category, sub, 0, 'V', first);
  out.game.WriteDataFile(dataPath, 0, first, reason);
  out.patch.DataHeader(category, sub, 0, 'D', second);
  out.game.WriteDataFile(dataPath, first.size(), second, reason);
  constexpr size_t kPiece = 1 << 20;
  // An empty region adds no data command; the set is then just the two headers and the index.
  for (size_t offset = 0; offset < region.size(); offset += kPiece) {
    Bytes piece(
        region.begin() + static_cast<std::ptrdiff_t>(offset),
        region.begin() + static_cast<std::ptrdiff_t>(std::min(region.size(), offset + kPiece)));
    // Positions are in units of 128 bytes and start behind the two 1,024-byte headers: the first
    // piece lands at 2048 / 128 = 16, the second at (2048 + 1048576) / 128 = 8208. The piece size
    // must stay a multiple of 128 for this division to be exact.
    out.patch.AddData(category, sub, 0, static_cast<uint32_t>((2048 + offset) / 128), piece, 0);
    out.game.WriteDataFile(dataPath, 2048 + offset, piece, reason);
  }

  Bytes listing(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(
                                                     std::min<size_t>(source.size(), 65536)));
  // A fixed pattern that wraps at 256, so the same category gives the same bytes on each run: for
  // category 0x0a it starts 10, 17, 24.
  Bytes tail(256);
  for (size_t i = 0; i < tail.size(); ++i)
    tail[i] = static_cast<uint8_t>(i * 7 + category);
  Bytes index = MakeIndexFile({listing, {}, tail, {}});
  return AddGameFile(out, indexPath, index, stored, 1 << 20, why);
}

// Expects a fresh out, since the header chunk is appended to whatever is there. After a failure
// out may still hold what earlier lines added, so it should not be written.
bool BuildFromDescription(const std::string& text, const std::string& baseFolder,
                          GeneratedPatch& out, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  bool headerWritten = false;
  bool targetWritten = false;
  bool stored = false;
  int version = 3;
  uint32_t repositoryId = 0;
  int headerLine = 0;
  // Reads number at the time of the call, so the message names the line being handled unless
  // number is changed first.
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  auto source = [&](const std::string& name) {
    return !name.empty() && name[0] == '/' ? name : baseFolder + "/" + name;
  };
  while (std::getline(lines, line)) {
    ++number;
    std::istringstream words(line);
    std::string verb;
    if (!(words >> verb) || verb[0] == '#')
      continue;
    // The first instruction decides: if it is not a header, the default one goes in now, ahead of
    // that instruction's own command. A header line further down is then refused.
    if (!headerWritten && verb != "header") {
      out.patch.Header(3, 0, 0);
      headerWritten = true;
    }
    std::string why;
    if (verb == "header") {
      if (headerWritten)
        return fail("header must come first, once");
      std::string repository = "0";
      uint32_t items = 0;
      // Missing words leave the defaults as they are, so "header 2" means repository 0 and 0
      // items. A version that is not a number reads as 0 and fails the range check.
      words >> version >> repository >> items;
      if (version < 1 || version > 3)
        return fail("header version must be 1, 2 or 3");
      if (!ParseHexWord(repository, 8, &repositoryId)) {
        return fail("header needs a hexadecimal repository id");
      }
      out.patch.Header(version, items, repositoryId);
      headerWritten = true;
      headerLine = number;
    } else if (verb == "stored") {
      stored = true;
    } else if (verb == "target") {
      int platform = 0;
      if (!(words >> platform) || platform < 0 || platform > 2)
        return fail("target needs a platform id 0, 1 or 2");
      // An install keeps the first platform it is given.
      if (targetWritten)
        return fail("only one target counts");
      AddTarget(out, static_cast<int16_t>(platform));
      targetWritten = true;
    } else if (verb == "folder" || verb == "remove-folder" || verb == "delete" ||
               verb == "make-folder") {
      std::string path;
      if (!(words >> path))
        return fail(verb + " needs a path");
      // The model goes first and the command is added only if it agrees, so the patch never gets a
      // command the model refused. A new verb should keep this order.
      bool ok = true;
      if (verb == "folder") {
        ok = out.game.MakeFolder(path, why);
        if (ok)
          out.patch.Adir(path);
      } else if (verb == "remove-folder") {
        ok = out.game.RemoveFolder(path, why);
        if (ok)
          out.patch.Deld(path);
      } else if (verb == "delete") {
        ok = out.game.DeleteFile(path, why);
        if (ok)
          out.patch.FileDelete(path);
      } else {
        ok = out.game.MakeFolder(path, why);
        if (ok)
          out.patch.FileMakeFolder(path);
      }
      if (!ok)
        return fail(why);
    } else if (verb == "remove-expansion") {
      std::string path;
      // Read as decimal, unlike the arcpack ids. The limit keeps the cast below from changing the
      // id: 65537 would otherwise become 1.
      unsigned id = 0;
      if (!(words >> path >> id) || id > 0xFFFF)
        return fail("remove-expansion needs a path and an id");
      if (!out.game.RemoveExpansion(path, static_cast<uint16_t>(id), why))
        return fail(why);
      out.patch.FileRemoveExpansion(path, static_cast<uint16_t>(id));
    } else if (verb == "file") {
      std::string path, from;
      if (!(words >> path >> from))
        return fail("file needs a path and a source file");
      Bytes content;
      if (!ReadWholeFile(source(from), content))
        return fail("cannot read " + source(from));
      if (!AddGameFile(out, path, content, stored, 1 << 20, &why))
        return fail(why);
    } else if (verb == "text") {
      std::string path;
      if (!(words >> path))
        return fail("text needs a path");
      // The rest of the line still starts with the blank that ended the path. Only that one goes,
      // so further leading blanks belong to the text. No line end is added, and a line without
      // text writes an empty file.
      std::string rest;
      std::getline(words, rest);
      if (!rest.empty() && rest[0] == ' ')
        rest.erase(0, 1);
      if (!AddGameFile(out, path, Bytes(rest.begin(), rest.end()), stored, 1 << 20, &why))
        return fail(why);
    } else if (verb == "arcpack") {
      std::string category, sub, from;
      if (!(words >> category >> sub >> from)) {
        return fail("arcpack needs a category, a sub id and a source file");
      }
      uint32_t categoryId = 0;
      uint32_t subId = 0;
      // The digit limits keep the ids within 8 and 16 bits, so the casts below lose nothing.
      if (!ParseHexWord(category, 2, &categoryId) || !ParseHexWord(sub, 4, &subId)) {
        return fail("arcpack needs hexadecimal ids");
      }
      Bytes content;
      if (!ReadWholeFile(source(from), content))
        return fail("cannot read " + source(from));
      if (!AddArcPackSet(out, static_cast<uint16_t>(categoryId), static_cast<uint16_t>(subId),
                         content, stored, &why)) {
        return fail(why);
      }
    } else if (verb == "fileinfo") {
      std::string listPath, name;
      if (!(words >> listPath))
        return fail("fileinfo needs a list path");
      std::string list;
      if (!GameFolderModel::Normalize(listPath, list))
        return fail(listPath + " does not name a place inside the game folder");
      // Keeps the trailing slash so that names can be appended directly: movie/ex1/fileinfo.fiin
      // gives movie/ex1/, and a list at the top gives an empty prefix.
      const std::string folder =
          list.find('/') == std::string::npos ? std::string() : list.substr(0, list.rfind('/') + 1);
      std::vector<FileInfoItem> items;
      while (words >> name) {
        std::string file;
        // A list entry holds at most 63 bytes of name.
        if (name.size() > 63 || !GameFolderModel::Normalize(folder + name, file))
          return fail(name + " cannot be a name of a file list");
        // Looked up by the normalized path, while the list keeps the name as written. The content
        // is the one at this line; a later rewrite of the file does not update the list.
        auto it = out.game.Files().find(file);
        if (it == out.game.Files().end())
          return fail(name + " is not a file of this patch");
        items.push_back({name, it->second});
      }
      if (!AddGameFile(out, listPath, MakeFileInfoList(items, false), stored, 1 << 20, &why))
        return fail(why);
    } else {
      return fail("unknown word " + verb);
    }
  }
  // Reached without a header when the description holds only blank lines and comments.
  if (!headerWritten)
    out.patch.Header(3, 0, 0);
  out.patch.Eof();
  out.game.EndWalk();
  // A version-3 header of a recorded repository leaves its id in the repository list.
  std::string name;
  bool recorded = false;
  // Only the model changes here: the install makes this file from the header, so no command is
  // added for it.
  if (version == 3 && patch::RepositoryNameForId(repositoryId, &name, &recorded) && recorded) {
    const std::string listName = "repos_list.txt";
    if (out.game.Files().count(listName) != 0 || out.game.Folders().count(listName) != 0) {
      // The loop left number at the last line, but the cause is the header, so the message is
      // pointed there.
      number = headerLine;
      return fail("the install writes repos_list.txt itself for this repository");
    }
    char value[16];
    // Padded to eight digits: id 0x1f is written as 0000001f.
    std::snprintf(value, sizeof value, "%08x", repositoryId);
    const std::string entry = name + "=" + value + "\n";
    out.game.PutFile(listName, Bytes(entry.begin(), entry.end()));
  }
  return true;
}

}  // namespace orvyn::tools
