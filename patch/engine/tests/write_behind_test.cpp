#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "patch/engine/tests/engine_test_support.h"
#include "patch/engine/zipatch_applier.h"
#include "platform/fs/faulty_file_system.h"
#include "tools/patchgen/patch_description.h"
#include "tools/patchgen/zipatch_builder.h"

namespace orvyn::patch {
namespace {

namespace ecs = foundation::ErrorCodeStack;
using platform::fs::FaultRule;
using platform::fs::FsOp;
using testing::Bytes;

// Everything an install shows its owner and leaves on the disk.
struct WriteBehindInstall {
  bool ok = false;
  std::vector<int> codes;
  std::string message;
  std::vector<std::pair<uint64_t, uint64_t>> reports;
  // Bytes written into the game folder when each report went out.
  std::vector<uint64_t> writtenAtReport;
  std::map<std::string, std::string> files;  // the game folder afterwards, by relative path
  bool patchKept = false;
  bool infoKept = false;
};

std::map<std::string, std::string> Snapshot(const std::filesystem::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string relative = std::filesystem::relative(entry.path(), root).generic_string();
    files[relative] = entry.is_regular_file() ? testing::ReadText(entry.path().string()) : "/";
  }
  return files;
}

// Ten ArcPack blocks of data added in pieces, game files in many adds (one written whole), small
// game files in one add each, folders made and removed, a file deleted: every kind of write, and
// writes that may go behind the walk followed by commands that must wait for them.
Bytes MixedPatch() {
  tools::GeneratedPatch generated;
  generated.patch.Header(3, 0, 0);
  generated.patch.Adir("data").Adir("old");
  tools::AddArcPackSet(generated, 0x0a, 0x0000, testing::Pattern((3 << 20) + 5000, 1), true);
  tools::AddGameFile(generated, "data/text.txt", testing::Pattern(600000, 2), false, 65536);
  // Small new files, made whole behind the walk, in two folders.
  for (int i = 0; i < 12; ++i) {
    const std::string folder = i < 8 ? "data/small/" : "misc/";
    tools::AddGameFile(generated, folder + "s" + std::to_string(i) + ".txt",
                       testing::Pattern(100 + 300 * i, 10 + i), false);
  }
  generated.patch.Deld("old");
  tools::AddGameFile(generated, "boot/prog.exe", testing::Pattern(300000, 3), true, 65536);
  tools::AddArcPackSet(generated, 0x04, 0x0100, testing::Pattern(2 << 20, 4), false);
  generated.patch.FileDelete("boot/prog.exe.old");
  tools::AddGameFile(generated, "data/last.txt", testing::Pattern(200000, 5), false, 65536);
  generated.patch.Eof();
  const testing::TempDir dir;
  EXPECT_TRUE(generated.patch.WriteTo(dir.Native("p.patch")));
  return testing::ReadBytes(dir.Native("p.patch"));
}

WriteBehindInstall InstallPatch(const Bytes& patch, bool behind, bool replaceWhole,
                                const std::vector<FaultRule>& rules,
                                const std::vector<double>& damage) {
  const testing::TempDir dir;
  Bytes bytes = patch;
  for (const double at : damage)
    bytes[static_cast<size_t>(at * static_cast<double>(bytes.size()))] ^= 0x5a;
  testing::WriteBytes(dir.Native("downloads/p.patch"), bytes);
  testing::WriteText(dir.Native("downloads/p.patch.info"), "resume");
  testing::WriteBytes(dir.Native("game/boot/prog.exe.old"), Bytes(100, 'o'));
  WriteBehindInstall install;
  platform::fs::FaultyFileSystem files;
  for (const FaultRule& rule : rules)
    files.AddRule(rule);
  // What an earlier test left in this thread's error state is not this install's.
  ecs::Clear();
  ecs::SetMessage("");
  {
    platform::fs::ScopedFileSystem scoped(files);
    ZiPatchApplier applier(dir.Path("downloads/p.patch"), dir.Path("game"));
    applier.SetWriteBehind(behind);
    applier.SetReplaceFilesWhole(replaceWhole);
    applier.Reader().OnProgress = [&](const ProgressPair& pair) {
      install.reports.emplace_back(pair.done, pair.total);
      install.writtenAtReport.push_back(files.BytesWritten("/game/"));
      return 0;
    };
    install.ok = applier.Apply(0, nullptr);
    foundation::ErrorCodeList codes;
    ecs::CopyToList(codes);
    install.codes.assign(codes.begin(), codes.end());
    char message[foundation::ERROR_MESSAGE_SIZE];
    install.message = ecs::CopyMessage(message, sizeof message);
    // Paths in it below the run's own folder.
    const std::string root = testing::ForwardSlashes(dir.Native(""));
    if (install.message.rfind(root, 0) == 0)
      install.message = "<run>/" + install.message.substr(root.size());
    ecs::Clear();
    ecs::SetMessage("");
  }
  install.files = Snapshot(dir.Native("game"));
  install.patchKept = std::filesystem::exists(dir.Native("downloads/p.patch"));
  install.infoKept = std::filesystem::exists(dir.Native("downloads/p.patch.info"));
  return install;
}

// Writes are joined behind the walk and cut where the file's multiples of the piece size fall, so
// faults are placed by the bytes of the file they hit, not by how many writes came before.
constexpr uint64_t PIECE = foundation::Win32File::WRITE_PIECE_SIZE;

struct Case {
  const char* name;
  bool replaceWhole;
  std::vector<FaultRule> rules;
  std::vector<double> damage;  // bytes of the patch flipped, by their place in it
  bool ok;
};

// The same install with the writes made in place and handed to the writer thread: the same
// result, codes and detail text, the same progress reports (none sent before the writes it counts
// are made), the same files left, the same patch kept or thrown away. A failing write stops the
// install at its own command however far the walk had read past it, also when the patch is
// damaged behind it. Writes waiting for the same file go down joined.
TEST(WriteBehind, InstallsFailsAndReportsAsWritesMadeInPlace) {
  const Bytes patch = MixedPatch();
  const std::vector<Case> cases = {
      {"intact", false, {}, {}, true},
      {"intact, files replaced whole", true, {}, {}, true},
      {"damaged late", false, {}, {0.9}, false},
      {"damaged early", false, {}, {0.15}, false},
      {"a data file's write fails",
       false,
       {FaultRule::FailWritesPast(2 * PIECE, EIO, ".dat0")},
       {},
       false},
      {"a game file's write fails",
       false,
       {FaultRule::FailWritesPast(2 * PIECE, ENOSPC, "text.txt")},
       {},
       false},
      {"a game file's write comes out short",
       false,
       {FaultRule::Shorten(FsOp::Write, 1000, "last.txt")},
       {},
       false},
      {"a file replaced whole fails to write",
       true,
       {FaultRule::FailWritesPast(PIECE, EIO, "prog.exe")},
       {},
       false},
      {"a write fails before damage",
       false,
       {FaultRule::FailWritesPast(PIECE, EIO, ".dat0")},
       {0.45, 0.7},
       false},
      {"the last data file's write fails",
       false,
       {FaultRule::FailWritesPast(2 * PIECE, EIO, "040100.win32.dat0")},
       {},
       false},
      {"a small file's open fails",
       false,
       {FaultRule::Fail(FsOp::Open, EACCES, "s5.txt")},
       {},
       false},
      {"a small file's open fails once",
       false,
       {FaultRule::Fail(FsOp::Open, EACCES, "s9.txt", 1)},
       {},
       true},
      {"a small file's write fails",
       false,
       {FaultRule::Fail(FsOp::Write, ENOSPC, "s7.txt")},
       {},
       false},
      {"a small file's write comes out short",
       false,
       {FaultRule::Shorten(FsOp::Write, 50, "s3.txt")},
       {},
       false},
      {"a small file's write fails before damage",
       false,
       {FaultRule::Fail(FsOp::Write, EIO, "s2.txt")},
       {0.6},
       false},
      {"a data file's write comes out short",
       false,
       {FaultRule::Shorten(FsOp::Write, 70000, "0a0000.win32.dat0")},
       {},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WriteBehindInstall inPlace =
        InstallPatch(patch, false, c.replaceWhole, c.rules, c.damage);
    EXPECT_EQ(inPlace.ok, c.ok);
    // Several runs: the writer's pace against the walk's differs from run to run.
    for (int round = 0; round < 3; ++round) {
      const WriteBehindInstall behind =
          InstallPatch(patch, true, c.replaceWhole, c.rules, c.damage);
      EXPECT_EQ(behind.ok, inPlace.ok);
      EXPECT_EQ(behind.codes, inPlace.codes);
      EXPECT_EQ(behind.message, inPlace.message);
      EXPECT_EQ(behind.reports, inPlace.reports);
      ASSERT_EQ(behind.writtenAtReport.size(), inPlace.writtenAtReport.size());
      for (size_t i = 0; i < behind.writtenAtReport.size(); ++i) {
        if (behind.writtenAtReport[i] < inPlace.writtenAtReport[i]) {
          ADD_FAILURE() << "report " << i << " went out before its writes were made";
          break;
        }
      }
      EXPECT_TRUE(behind.files == inPlace.files);
      EXPECT_EQ(behind.patchKept, inPlace.patchKept);
      EXPECT_EQ(behind.infoKept, inPlace.infoKept);
    }
  }
}

}  // namespace
}  // namespace orvyn::patch
