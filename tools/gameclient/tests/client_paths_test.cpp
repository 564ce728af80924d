// The client's own path tells it which client it is: the folder above it and its file name, with
// either separator.
#include "tools/gameclient/client_paths.h"

#include <gtest/gtest.h>

namespace orvyn::tools {
namespace {

TEST(ClientPathsTest, TheFolderAboveAndTheFileName) {
  struct Case {
    const char* path;
    const char* folder;
    const char* file;
  };
  const Case cases[] = {
      {"/opt/halcyon/trial/orvyn_dx11.exe", "trial", "orvyn_dx11.exe"},
      {"C:\\Games\\HALCYON\\game\\orvyn.exe", "game", "orvyn.exe"},
      {"C:\\Games/HALCYON\\trial/orvyn.exe", "trial", "orvyn.exe"},
      {"/orvyn.exe", "", "orvyn.exe"},
      {"orvyn.exe", "", "orvyn.exe"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParentFolderName(c.path), c.folder) << c.path;
    EXPECT_EQ(FileName(c.path), c.file) << c.path;
  }
}

}  // namespace
}  // namespace orvyn::tools
