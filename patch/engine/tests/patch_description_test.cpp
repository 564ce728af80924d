#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/errors/error_code_stack.h"
#include "patch/engine/file_list_store.h"
#include "patch/engine/tests/engine_test_support.h"
#include "patch/engine/zipatch_applier.h"
#include "tools/patchgen/patch_description.h"

namespace orvyn::patch {
namespace {

using testing::TempDir;

TEST(PatchDescription, DescribedPatchInstallsAndChecksClean) {
  TempDir dir;
  testing::WriteText(dir.Native("src/base.bin"), std::string(70000, 'b'));
  testing::WriteText(dir.Native("src/tool.bin"), "tool bytes");
  const std::string description =
      "# demo\n"
      "header 3 0 2\n"
      "folder movie/ex1\n"
      "text readme.txt Welcome to Tidewake\n"
      "file bin/tool.bin tool.bin\n"
      "arcpack 0a 0000 base.bin\n"
      "stored\n"
      "arcpack 0b 0100 base.bin\n"
      "fileinfo fileinfo.fiin readme.txt bin/tool.bin\n"
      "make-folder save\n";
  tools::GeneratedPatch generated;
  std::string error;
  ASSERT_TRUE(tools::BuildFromDescription(description, dir.Native("src"), generated, error))
      << error;
  ASSERT_TRUE(generated.patch.WriteTo(dir.Native("demo.patch")));
  std::filesystem::create_directories(dir.Native("game"));
  ZiPatchApplier applier(dir.Path("demo.patch"), dir.Path("game"));
  ASSERT_TRUE(applier.Apply(0, nullptr));
  EXPECT_EQ(testing::ReadText(dir.Native("game/readme.txt")), "Welcome to Tidewake");
  EXPECT_TRUE(std::filesystem::is_directory(dir.Native("game/movie/ex1")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.Native("game/save")));
  for (const auto& [path, content] : generated.files) {
    EXPECT_EQ(testing::ReadBytes(dir.Native("game/" + path)), content) << path;
  }
  FileListStore store;
  ASSERT_TRUE(store.Load(dir.Path("game")));
  EXPECT_EQ(store.FilesToCheck().size(), 5u);
  uint64_t pair[2];
  for (int i = 0; i < 1000 && store.Step(pair); ++i) {
  }
  EXPECT_EQ(store.FailingCode(), 0);
}

TEST(PatchDescription, MistakesNameTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"folder a\nbogus x\n", "line 2: unknown word bogus"},
      {"file a.txt missing.bin\n", "line 1: cannot read"},
      {"fileinfo fileinfo.fiin nothing.txt\n", "line 1: nothing.txt is not a file of this patch"},
      {"text a b\nheader 3 0\n", "line 2: header must come first, once"},
      {"header 3 zz\n", "line 1: header needs a hexadecimal repository id"},
      {"arcpack 0g 0000 data.bin\n", "line 1: arcpack needs hexadecimal ids"},
      {"arcpack 0a 10000 data.bin\n", "line 1: arcpack needs hexadecimal ids"},
  };
  for (const Case& c : cases) {
    tools::GeneratedPatch generated;
    std::string error;
    EXPECT_FALSE(tools::BuildFromDescription(c.text, "/nonexistent", generated, error));
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

}  // namespace
}  // namespace orvyn::patch
