/*
 * Checks which folder GetRuntimeFolder() answers for a path set in an environment variable. An
 * absolute path whose parent exists is made if missing and returned without trailing separators; a
 * file, a relative path or a missing parent gives nothing.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/core/runtime_folder.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"

namespace orvyn::platform {
namespace {

TEST(RuntimeFolder, TheTestsFolderIsMadeOnceAndOnlyARealFolderIsTaken) {
  testsupport::TempFolder root("orvyn-runtime");
  root.Write("a file", "x");
  struct Case {
    const char* what;
    std::string setting;
    std::optional<std::string> folder;
  };
  // The first two rows name the same folder, so the second row finds it already there.
  const Case cases[] = {
      {"missing folder", root / "run", root / "run"},
      {"trailing separators", root / "run\\\\", root / "run"},
      {"non-ASCII name", root / "r\xC3\xA9pertoire", root / "r\xC3\xA9pertoire"},
      {"a file", root / "a file", std::nullopt},
      {"relative", "run", std::nullopt},
      {"parent missing", root / "no/such/run", std::nullopt},
  };
  for (const Case& c : cases) {
    testsupport::ScopedEnv setting(RUNTIME_DIR_VARIABLE, c.setting);
    EXPECT_EQ(GetRuntimeFolder(), c.folder) << c.what;
    // The second call meets whatever the first one left on disk and must give the same answer.
    EXPECT_EQ(GetRuntimeFolder(), c.folder) << c.what << " (again)";
    if (c.folder) {
      EXPECT_TRUE(testsupport::Exists(*c.folder)) << c.what;
    }
  }
}

}  // namespace
}  // namespace orvyn::platform
