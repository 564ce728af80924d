// sheetc: compiles the message-sheet sources into the list, header and page files that the
// programs embed.
//
//   sheetc --manifest <file> --sources <folder> --output <folder> [--define NAME=VALUE]...
//
// Exits with 1 and a description of every fault when the sources do not compile cleanly or the
// languages disagree; nothing is written then.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/sheetc/sheet_build.h"
#include "tools/sheetc/sheet_build_error.h"
#include "tools/sheetc/sheet_manifest.h"

namespace {

using orvyn::tools::SheetBuildError;

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw SheetBuildError("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad())
    throw SheetBuildError("cannot read " + path.string());
  return text.str();
}

// Written beside the target and renamed over it, so a build never sees half a file.
void WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out)
      throw SheetBuildError("cannot write " + temporary.string());
  }
  std::filesystem::rename(temporary, path);
}

int Usage() {
  std::cerr << "usage: sheetc --manifest <file> --sources <folder> --output <folder> "
               "[--define NAME=VALUE]...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path manifestPath;
  std::filesystem::path sourceFolder;
  std::filesystem::path outputFolder;
  orvyn::tools::SheetDefines defines;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc)
      return Usage();
    const std::string value = argv[++i];
    if (option == "--manifest") {
      manifestPath = value;
    } else if (option == "--sources") {
      sourceFolder = value;
    } else if (option == "--output") {
      outputFolder = value;
    } else if (option == "--define") {
      const size_t equals = value.find('=');
      if (equals == std::string::npos || equals == 0)
        return Usage();
      defines[value.substr(0, equals)] = value.substr(equals + 1);
    } else {
      return Usage();
    }
  }
  if (manifestPath.empty() || sourceFolder.empty() || outputFolder.empty())
    return Usage();

  try {
    const orvyn::tools::SheetManifest manifest =
        orvyn::tools::ParseSheetManifest(ReadWholeFile(manifestPath), manifestPath.string());
    const auto outputs = orvyn::tools::BuildSheets(
        manifest, [&](const std::string& name) { return ReadWholeFile(sourceFolder / name); },
        defines);
    std::filesystem::create_directories(outputFolder);
    for (const auto& output : outputs) {
      WriteWholeFile(outputFolder / output.fileName, output.bytes);
    }
  } catch (const std::exception& error) {
    std::cerr << "sheetc: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
