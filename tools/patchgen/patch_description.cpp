#include "tools/patchgen/patch_description.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "patch/engine/arcpack_block_codec.h"
#include "patch/engine/arcpack_paths.h"
#include "tools/patchgen/arcpack_builder.h"

namespace orvyn::tools {
namespace {

bool ReadWholeFile(const std::string& path, Bytes& out) {
  std::ifstream in(path, std::ios::binary);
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

std::string DataFileRelative(uint16_t category, uint16_t sub, const char* ending) {
  char text[128];
  std::string folder = patch::ArcPackPaths::FolderWord(sub).CStr();
  std::snprintf(text, sizeof text, "arcpack/%s/%02x%04x.win32.%s", folder.c_str(), category, sub,
                ending);
  return text;
}

}  // namespace

Bytes EncodeStoredBlocks(const Bytes& plain) {
  Bytes out;
  out.reserve(plain.size() + plain.size() / 100 + 256);
  for (size_t offset = 0; offset < plain.size(); offset += patch::BLOCK_MAX_PLAIN) {
    uint32_t piece =
        static_cast<uint32_t>(std::min<size_t>(patch::BLOCK_MAX_PLAIN, plain.size() - offset));
    size_t start = out.size();
    size_t padded = patch::PadToBlockAlignment(patch::BLOCK_HEADER_SIZE + piece);
    out.resize(start + padded, 0);
    uint8_t* block = out.data() + start;
    uint32_t fields[4] = {patch::BLOCK_HEADER_SIZE, 0, patch::BLOCK_STORED_MARKER, piece};
    for (int f = 0; f < 4; ++f) {
      for (int i = 0; i < 4; ++i)
        block[4 * f + i] = static_cast<uint8_t>(fields[f] >> (8 * i));
    }
    std::memcpy(block + patch::BLOCK_HEADER_SIZE, plain.data() + offset, piece);
  }
  return out;
}

void AddGameFile(GeneratedPatch& out, const std::string& path, const Bytes& content, bool stored,
                 size_t pieceSize) {
  if (content.empty()) {
    out.patch.FileAddBlocks(path, 0, {});
  }
  for (size_t offset = 0; offset < content.size(); offset += pieceSize) {
    Bytes piece(content.begin() + static_cast<std::ptrdiff_t>(offset),
                content.begin() +
                    static_cast<std::ptrdiff_t>(std::min(content.size(), offset + pieceSize)));
    out.patch.FileAddBlocks(path, offset, stored ? EncodeStoredBlocks(piece) : EncodeBlocks(piece));
  }
  out.files[path] = content;
}

void AddArcPackSet(GeneratedPatch& out, uint16_t category, uint16_t sub, const Bytes& source,
                   bool stored) {
  Bytes region = stored ? EncodeStoredBlocks(source) : EncodeBlocks(source);
  Bytes first = MakeDataFileFirstBlock(0);
  Bytes second = MakeDataFileSecondBlock(region);
  out.patch.DataHeader(category, sub, 0, 'V', first);
  out.patch.DataHeader(category, sub, 0, 'D', second);
  constexpr size_t kPiece = 1 << 20;
  for (size_t offset = 0; offset < region.size(); offset += kPiece) {
    Bytes piece(
        region.begin() + static_cast<std::ptrdiff_t>(offset),
        region.begin() + static_cast<std::ptrdiff_t>(std::min(region.size(), offset + kPiece)));
    out.patch.AddData(category, sub, 0, static_cast<uint32_t>((2048 + offset) / 128), piece, 0);
  }
  Bytes data = first;
  data.insert(data.end(), second.begin(), second.end());
  data.insert(data.end(), region.begin(), region.end());
  out.files[DataFileRelative(category, sub, "dat0")] = data;

  Bytes listing(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(
                                                     std::min<size_t>(source.size(), 65536)));
  Bytes tail(256);
  for (size_t i = 0; i < tail.size(); ++i)
    tail[i] = static_cast<uint8_t>(i * 7 + category);
  Bytes index = MakeIndexFile({listing, {}, tail, {}});
  AddGameFile(out, DataFileRelative(category, sub, "index"), index, stored);
}

bool BuildFromDescription(const std::string& text, const std::string& baseFolder,
                          GeneratedPatch& out, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  bool headerWritten = false;
  bool stored = false;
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
    if (!headerWritten && verb != "header") {
      out.patch.Header(3, 0, 0);
      headerWritten = true;
    }
    if (verb == "header") {
      if (headerWritten)
        return fail("header must come first, once");
      int version = 3;
      std::string repository = "0";
      uint32_t items = 0;
      words >> version >> repository >> items;
      uint32_t repositoryId = 0;
      if (!ParseHexWord(repository, 8, &repositoryId)) {
        return fail("header needs a hexadecimal repository id");
      }
      out.patch.Header(version, items, repositoryId);
      headerWritten = true;
    } else if (verb == "stored") {
      stored = true;
    } else if (verb == "target") {
      int platform = 0;
      if (!(words >> platform))
        return fail("target needs a platform id");
      out.patch.Target(static_cast<int16_t>(platform), 0);
    } else if (verb == "folder" || verb == "remove-folder" || verb == "delete" ||
               verb == "make-folder") {
      std::string path;
      if (!(words >> path))
        return fail(verb + " needs a path");
      if (verb == "folder") {
        out.patch.Adir(path);
        out.folders.insert(path);
      }
      if (verb == "remove-folder") {
        out.patch.Deld(path);
        out.folders.erase(path);
      }
      if (verb == "delete") {
        out.patch.FileDelete(path);
        out.files.erase(path);
      }
      if (verb == "make-folder") {
        out.patch.FileMakeFolder(path);
        out.folders.insert(path);
      }
    } else if (verb == "remove-expansion") {
      std::string path;
      unsigned id = 0;
      if (!(words >> path >> id))
        return fail("remove-expansion needs a path and an id");
      out.patch.FileRemoveExpansion(path, static_cast<uint16_t>(id));
    } else if (verb == "file") {
      std::string path, from;
      if (!(words >> path >> from))
        return fail("file needs a path and a source file");
      Bytes content;
      if (!ReadWholeFile(source(from), content))
        return fail("cannot read " + source(from));
      AddGameFile(out, path, content, stored);
    } else if (verb == "text") {
      std::string path;
      if (!(words >> path))
        return fail("text needs a path");
      std::string rest;
      std::getline(words, rest);
      if (!rest.empty() && rest[0] == ' ')
        rest.erase(0, 1);
      AddGameFile(out, path, Bytes(rest.begin(), rest.end()), stored);
    } else if (verb == "arcpack") {
      std::string category, sub, from;
      if (!(words >> category >> sub >> from)) {
        return fail("arcpack needs a category, a sub id and a source file");
      }
      uint32_t categoryId = 0;
      uint32_t subId = 0;
      if (!ParseHexWord(category, 2, &categoryId) || !ParseHexWord(sub, 4, &subId)) {
        return fail("arcpack needs hexadecimal ids");
      }
      Bytes content;
      if (!ReadWholeFile(source(from), content))
        return fail("cannot read " + source(from));
      AddArcPackSet(out, static_cast<uint16_t>(categoryId), static_cast<uint16_t>(subId), content,
                    stored);
    } else if (verb == "fileinfo") {
      std::string listPath, name;
      if (!(words >> listPath))
        return fail("fileinfo needs a list path");
      std::string folder = listPath.find('/') == std::string::npos
                               ? ""
                               : listPath.substr(0, listPath.rfind('/') + 1);
      std::vector<FileInfoItem> items;
      while (words >> name) {
        auto it = out.files.find(folder + name);
        if (it == out.files.end())
          return fail(name + " is not a file of this patch");
        items.push_back({name, it->second});
      }
      AddGameFile(out, listPath, MakeFileInfoList(items, false), stored);
    } else {
      return fail("unknown word " + verb);
    }
  }
  if (!headerWritten)
    out.patch.Header(3, 0, 0);
  out.patch.Eof();
  return true;
}

}  // namespace orvyn::tools
