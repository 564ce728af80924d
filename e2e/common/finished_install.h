#pragma once
// What a chain that ran to its end leaves in the install and the user folder.
#include <cstdint>
#include <string>
#include <vector>

namespace orvyn::e2e {

// The relative paths of the files below the folder, with forward slashes, sorted.
std::vector<std::string> FilesBelow(const std::string& folder);

struct FinishedInstall {
  std::string install;
  // What the install holds once every patch is in.
  std::string expected;
  std::string userFolder;
  // The install's files (relative paths) before the first run.
  std::vector<std::string> installedAtStart;
  // The launcher's file check, a program of this machine.
  std::string fileCheckProgram;
  uint32_t boundMs;
};

// Every file the patches describe is in place byte for byte, the version files are the new
// ones, the launcher's file check passes over the game folder, no patch or list is left, and
// the install holds nothing but what it held before and what the patches describe.
void ExpectTheInstallIsComplete(const FinishedInstall& finished);

}  // namespace orvyn::e2e
