/*
 * Checks an install after its last patch by comparing file trees, with expectations that let the
 * run go on, so one difference does not hide the next. ExpectTheInstallIsComplete lists the
 * expected folder once and uses that list twice: first to compare contents, then, joined with the
 * files from before the first run, to find strays. The file check program runs in between, on the
 * game folder alone.
 */
#include "e2e/common/finished_install.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "e2e/common/demo_data.h"
#include "testsupport/host_path.h"
#include "testsupport/run_program.h"
#include "testsupport/utf8_path.h"
#include "updater/harness/updater_run.h"

namespace orvyn::e2e {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
  return updater::harness::UpdaterSandbox::ReadFile(path);
}

}  // namespace

std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  const fs::path root = testsupport::Utf8Path(folder);
  // The error code covers only the opening of the folder: a missing one gives an empty list, while
  // a failure later in the walk throws.
  for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
    if (entry.is_regular_file())
      files.push_back(testsupport::GenericUtf8Text(fs::relative(entry.path(), root)));
  }
  std::sort(files.begin(), files.end());
  return files;
}

void ExpectTheInstallIsComplete(const FinishedInstall& finished) {
  const std::string boot = finished.install + "/boot";
  const std::string game = finished.install + "/game";
  const std::vector<std::string> expected = FilesBelow(finished.expected);
  for (const std::string& relative : expected) {
    // Compared inside EXPECT_TRUE so that a mismatch prints the file's name and not the bytes of
    // both files.
    EXPECT_TRUE(ReadFile(finished.expected + "/" + relative) ==
                ReadFile(finished.install + "/" + relative))
        << relative << " differs from what the patches describe";
  }
  // An empty or missing expected folder would pass the loop above without comparing anything.
  EXPECT_GT(expected.size(), 20u);
  EXPECT_EQ(ReadFile(boot + "/orvynboot.ver"), BOOT_VERSION);
  EXPECT_EQ(ReadFile(game + "/orvyngame.ver"), GAME_VERSION);
  EXPECT_EQ(ReadFile(game + "/arcpack/ex1/ex1.ver"), EX1_VERSION);
  EXPECT_EQ(testsupport::RunProgram({finished.fileCheckProgram, testsupport::HostPath(game)},
                                    std::chrono::milliseconds(finished.boundMs)),
            0);
  // Every installed patch and its list were deleted, and no writer left a temporary file.
  for (const std::string& file : FilesBelow(finished.userFolder)) {
    // Without a slash rfind gives npos, and npos + 1 is 0, so the whole name is taken.
    const std::string name = file.substr(file.rfind('/') + 1);
    EXPECT_FALSE(name.ends_with(".patch") || name.ends_with(".list")) << file;
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << file;
  }
  // The install holds what it held and what the patches bring, and nothing beside.
  std::vector<std::string> allowed = finished.installedAtStart;
  // For example, "boot/orvynboot.ver" also allows "boot/orvynboot.bck".
  for (const std::string& file : expected) {
    allowed.push_back(file);
    // Every version file is written through its backup beside it.
    if (file.ends_with(".ver"))
      allowed.push_back(file.substr(0, file.size() - 4) + ".bck");
  }
  // binary_search needs this order; a path that is in both lists does no harm.
  std::sort(allowed.begin(), allowed.end());
  for (const std::string& file : FilesBelow(finished.install)) {
    EXPECT_TRUE(std::binary_search(allowed.begin(), allowed.end(), file))
        << file << " is left in the install";
  }
}

}  // namespace orvyn::e2e
