// orvynpatchgen: writes a patch file, and optionally the game folder that installing it yields,
// from a small text description.
//
//   orvynpatchgen <description> <patch file> [<game folder to write>]
//
// The description has one instruction per line; words are separated by blanks, paths use '/'
// and are relative to the game folder; source files are relative to the description's folder;
// '#' starts a comment line.
//
//   header <version> <repository id, hex> [<item count>]   first line if present (default 3 0 0)
//   stored                          later contents are stored in their blocks, not compressed
//   target <platform id>            a target command (0 win32, 1 ps3, 2 ps4)
//   folder <path>                   make a folder
//   remove-folder <path>            remove an empty folder
//   file <path> <source file>       write a game file with the source's bytes
//   text <path> <text ...>          write a game file holding the rest of the line
//   delete <path>                   delete a game file
//   remove-expansion <path> <id>    delete the files of expansion <id> below <path>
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
    for (const std::string& folder : generated.folders) {
      std::filesystem::create_directories(std::filesystem::path(argv[3]) / folder);
    }
    for (const auto& [path, content] : generated.files) {
      std::filesystem::path target = std::filesystem::path(argv[3]) / path;
      std::filesystem::create_directories(target.parent_path());
      if (!orvyn::foundation::WriteFileReplacing(orvyn::foundation::Utf8String(target.c_str()),
                                                 content.data(), content.size())) {
        std::fprintf(stderr, "cannot write %s\n", target.c_str());
        return 1;
      }
    }
  }
  return 0;
}
