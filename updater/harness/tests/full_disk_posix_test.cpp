// The updater installing onto a disk that fills: the folder it writes into is a small file system
// of the updater's own (a tmpfs mounted in a mount namespace made for the updater alone), and the
// failure it reports to its caller (the launcher's box 11006 shows it) says which file could not be
// written and that the disk was full.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "updater/harness/tests/updater_fixture.h"
#include "updater/link/caller_link_records.h"

namespace orvyn::updater::harness {
namespace {

namespace fs = std::filesystem;

struct FullDiskCase {
  const char* what;
  std::function<void(tools::GeneratedPatch&)> add;
  // Below the game folder: the small file system, and the file the failure names.
  std::string mounted;
  std::string file;
  // The version file goes there, and the file system is full from the start.
  bool versionThere;
};

const FullDiskCase kCases[] = {
    {"a game file",
     [](tools::GeneratedPatch& p) {
       tools::AddGameFile(p, "data/big.bin", GameFileBytes(4 << 20), true, 1 << 20);
     },
     "data", "data/big.bin", false},
    {"an archive's data file",
     [](tools::GeneratedPatch& p) {
       tools::AddArcPackSet(p, 0x0a, 0x0000, GameFileBytes(4 << 20), true);
     },
     "arcpack", "arcpack/orvyn/0a0000.win32.dat0", false},
    {"the version file",
     [](tools::GeneratedPatch& p) {
       tools::AddGameFile(p, "data/small.bin", GameFileBytes(1 << 12), true);
     },
     "version", "version/orvyngame.bck", true},
};

class GameModeOnAFullDisk : public UpdaterRunTest,
                            public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(GameModeOnAFullDisk, TheFailureNamesTheFileThatCouldNotBeWrittenAndTheFullDisk) {
  const FullDiskCase& c = GetParam();
  SCOPED_TRACE(c.what);
  const std::string game = m_sandbox.GameFolder();
  ASSERT_TRUE(fs::create_directories(game + "/" + c.mounted));
  const std::string patch = m_sandbox.Downloads() + "/D2019.02.02.0000.0001.patch";
  tools::GeneratedPatch generated;
  generated.patch.Header(3, 0, 0);
  c.add(generated);
  generated.patch.Eof();
  ASSERT_TRUE(generated.patch.WriteTo(patch));
  const std::string versionFile =
      game + (c.versionThere ? "/" + c.mounted : std::string()) + "/orvyngame.ver";
  ASSERT_TRUE(UpdaterSandbox::WriteFile(m_sandbox.Downloads() + "/GamePatchInstall.list",
                                        "patch_list_version=2\n\"ver_name=2019.02.02.0000.0001\" "
                                        "\"ver_file=" +
                                            versionFile + "\" \"patch_file=" + patch + "\"\n"));
  UpdaterProcess run = UpdaterProcess::StartWithArguments(
      {"unshare", "-rm", "sh", "-c",
       "mount -t tmpfs -o size=1m tmpfs \"$1\" || exit 1\n"
       "[ \"$2\" = full ] && cat /dev/zero > \"$1/filling\" 2>/dev/null\n"
       "shift 2\n"
       "exec \"$@\"",
       "sh", game + "/" + c.mounted, c.versionThere ? "full" : "room", m_updater,
       EncodeUpdaterArguments(GameKeys(), m_sandbox.UpdaterClock())});
  const platform::WindowHandle window = WaitReady();
  ASSERT_NE(window, platform::NULL_WINDOW);
  const auto record = InstallAndWaitForTheFailure(window);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->detail, game + "/" + c.file);
  EXPECT_NE(std::find(record->codes.begin(), record->codes.end(), foundation::ERR_DISK_FULL),
            record->codes.end())
      << ::testing::PrintToString(record->codes);
  ASSERT_TRUE(m_caller.Send(window, UPDATER_LINK_STOP));
  EXPECT_EQ(run.Wait(kReportBoundMs), 0);
}

INSTANTIATE_TEST_SUITE_P(Writes, GameModeOnAFullDisk, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FullDiskCase>& info) {
                           std::string name = info.param.mounted;
                           name[0] = static_cast<char>(name[0] - 'a' + 'A');
                           return name;
                         });

}  // namespace
}  // namespace orvyn::updater::harness
