// orvynpatchgen: writes a patch file, and optionally the game folder that installing it into an
// empty folder yields, from a small text description. Each line changes that folder the way the
// install will; a line the install would refuse, or would carry out otherwise than it reads, is a
// mistake reported with its line.
//
//   orvynpatchgen <description> <patch file> [<game folder to write>]
//
// The description has one instruction per line; words are separated by blanks, paths use '/'
// and are relative to the game folder; source files are relative to the description's folder;
// '#' starts a comment line.
//
//   header <version> <repository id, hex> [<item count>]   first line if present (default 3 0 0)
//   stored                          later contents are stored in their blocks, not compressed
//   target <platform id>            a target command (0 win32, 1 ps3, 2 ps4), at most once; the
//                                   blocks of later contents take the platform's byte order
//   folder <path>                   make a folder
//   remove-folder <path>            remove an empty folder
//   file <path> <source file>       write a game file with the source's bytes
//   text <path> <text ...>          write a game file holding the rest of the line
//                                   (an install writes into the file it has open: the same
//                                   file written twice in a row keeps the longer old tail)
//   delete <path>                   delete a game file
//   remove-expansion <path> <id>    delete the files of expansion <id> below the folder <path>
//                                   as an install does (version files and opening movies stay)
//   make-folder <path>              make a folder through a file command
//   arcpack <category> <sub id> <source file>
//                                   an ArcPack set (hex ids): data file 0 holding the source in
//                                   blocks, with its headers, and its index file
//   fileinfo <list path> <name>...  a fileinfo.fiin list of files written earlier in this
//                                   description (names relative to the list's folder)
//
// Example:
//   header 3 0
//   folder movie/ex1
//   text readme.txt Welcome to Tidewake
//   arcpack 0a 0000 data/base.bin
//   fileinfo fileinfo.fiin readme.txt

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/files/contained_path.h"
#include "foundation/files/file_util.h"
#include "foundation/files/safe_file_write.h"
#include "tools/patchgen/patch_description.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: %s <description> <patch file> [<game folder>]\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::path parent = std::filesystem::path(argv[1]).parent_path();
  const std::string base = parent.empty() ? std::string(".") : parent.string();
  orvyn::tools::GeneratedPatch generated;
  std::string error;
  if (!orvyn::tools::BuildFromDescription(text.str(), base, generated, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (!generated.patch.WriteTo(argv[2])) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  if (argc == 4) {
    // The game folder is written the way an install would lay it out: only below the folder.
    const orvyn::foundation::Utf8String game(argv[3]);
    auto place = [&](const std::string& relative, orvyn::foundation::Utf8String& full) {
      const orvyn::foundation::Utf8String path(relative.c_str());
      if (orvyn::foundation::JoinContainedPath(game, path, full))
        return true;
      std::fprintf(stderr, "%s lies outside the game folder\n", relative.c_str());
      return false;
    };
    for (const std::string& folder : generated.game.Folders()) {
      orvyn::foundation::Utf8String full;
      if (!place(folder, full))
        return 1;
      if (!orvyn::foundation::FileUtil::CreateDirectoryTree(full)) {
        std::fprintf(stderr, "cannot make %s\n", full.CStr());
        return 1;
      }
    }
    for (const auto& [path, content] : generated.game.Files()) {
      orvyn::foundation::Utf8String full;
      if (!place(path, full))
        return 1;
      const std::string text = full.CStr();
      const orvyn::foundation::Utf8String parent(text.substr(0, text.rfind('/')).c_str());
      if (!orvyn::foundation::FileUtil::CreateDirectoryTree(parent) ||
          !orvyn::foundation::WriteFileReplacing(full, content.data(), content.size())) {
        std::fprintf(stderr, "cannot write %s\n", full.CStr());
        return 1;
      }
    }
  }
  return 0;
}
