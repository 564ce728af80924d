#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "patch/engine/tests/engine_test_support.h"
#include "patch/engine/zipatch_applier.h"
#include "platform/fs/faulty_file_system.h"
#include "testsupport/utf8_path.h"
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
    const std::string relative =
        testsupport::GenericUtf8Text(std::filesystem::relative(entry.path(), root));
    files[relative] =
        entry.is_regular_file() ? testing::ReadText(testsupport::Utf8Text(entry.path())) : "/";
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
  install.files = Snapshot(testsupport::Utf8Path(dir.Native("game")));
  install.patchKept =
      std::filesystem::exists(testsupport::Utf8Path(dir.Native("downloads/p.patch")));
  install.infoKept =
      std::filesystem::exists(testsupport::Utf8Path(dir.Native("downloads/p.patch.info")));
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

// Many small new files in three folders, made whole two at a time behind the walk, among adds
// and deletes of one path after another: a file added twice from its start (the second add shorter,
// so a file made anew would come out different), two added again after others (the second add
// shorter, and the file is cut), one added then deleted, and one added, deleted and added again.
Bytes ManySmallFilesPatch() {
  tools::GeneratedPatch generated;
  generated.patch.Header(3, 0, 0);
  generated.patch.Adir("many/d0").Adir("many/d1").Adir("many/d2");
  const std::string twice = "many/d0/twice.txt";
  const std::string again = "many/d1/again.txt";
  const std::string gone = "many/d1/gone.txt";
  const std::string back = "many/d2/back.txt";
  const std::string near = "many/d2/near.txt";
  tools::AddGameFile(generated, twice, testing::Pattern(600, 1), false);
  tools::AddGameFile(generated, twice, testing::Pattern(200, 2), false);
  tools::AddGameFile(generated, again, testing::Pattern(900, 3), false);
  tools::AddGameFile(generated, gone, testing::Pattern(300, 4), false);
  generated.patch.FileDelete(gone);
  for (int i = 0; i < 120; ++i) {
    tools::AddGameFile(generated,
                       "many/d" + std::to_string(i / 40) + "/f" + std::to_string(i) + ".txt",
                       testing::Pattern(50 + 37 * i, 100 + i), false);
    if (i == 90)
      tools::AddGameFile(generated, near, testing::Pattern(800, 8), false);
    if (i == 91)
      tools::AddGameFile(generated, near, testing::Pattern(100, 9), false);
    if (i == 60) {
      tools::AddGameFile(generated, again, testing::Pattern(400, 5), false);
      tools::AddGameFile(generated, back, testing::Pattern(700, 6), false);
      generated.patch.FileDelete(back);
      tools::AddGameFile(generated, back, testing::Pattern(500, 7), false);
    }
  }
  generated.patch.Eof();
  const testing::TempDir dir;
  EXPECT_TRUE(generated.patch.WriteTo(dir.Native("p.patch")));
  return testing::ReadBytes(dir.Native("p.patch"));
}

// What happened to which file in what order, across the writer threads.
class Events {
 public:
  void Add(const std::string& event) {
    std::lock_guard lock(m_lock);
    m_events.push_back(event);
  }
  // Whether the first of the events came before the second, both having come.
  bool Before(const std::string& first, const std::string& second) const {
    std::lock_guard lock(m_lock);
    const auto a = std::find(m_events.begin(), m_events.end(), first);
    const auto b = std::find(m_events.begin(), m_events.end(), second);
    return a != m_events.end() && b != m_events.end() && a < b;
  }
  void Clear() {
    std::lock_guard lock(m_lock);
    m_events.clear();
  }

 private:
  mutable std::mutex m_lock;
  std::vector<std::string> m_events;
};

// The install of many small files behind the walk ends as in place: the first failing command in
// the patch's order is the one reported, with its codes, detail text and reports, whichever write
// failed first; the files made ahead of a failed one are gone again; adds and deletes of one path
// come out in the patch's order. A failing file is held up so the other writer makes later files
// meanwhile.
TEST(WriteBehind, ManySmallFilesFailAndEndAsMadeInPlace) {
  const Bytes patch = ManySmallFilesPatch();
  Events events;
  // Held up at its first open, so later files are made while it waits.
  const auto heldUp = [&](const std::string& name) {
    return FaultRule::Run(
        FsOp::Open, name,
        [&events, name] {
          std::this_thread::sleep_for(std::chrono::milliseconds(30));
          events.Add(name + " held");
        },
        1);
  };
  const auto seen = [&](const std::string& name) {
    return FaultRule::Run(
        FsOp::Open, name, [&events, name] { events.Add(name); }, 1);
  };
  struct Case {
    const char* name;
    std::vector<FaultRule> rules;
    bool ok;
    // A file that the other writer may make while a failing one is held up.
    const char* heldUp = nullptr;
    const char* later = nullptr;
  };
  const std::vector<Case> cases = {
      {"intact", {}, true},
      {"an open fails among many",
       {heldUp("/f50.txt"), seen("/f52.txt"), FaultRule::Fail(FsOp::Open, EACCES, "/f50.txt")},
       false,
       "/f50.txt",
       "/f52.txt"},
      {"a write fails among many",
       {heldUp("/f70.txt"), seen("/f71.txt"), FaultRule::Fail(FsOp::Write, ENOSPC, "/f70.txt")},
       false,
       "/f70.txt",
       "/f71.txt"},
      {"a later write fails before an earlier open does",
       {heldUp("/f10.txt"), seen("/f12.txt"), FaultRule::Fail(FsOp::Open, EACCES, "/f10.txt"),
        FaultRule::Fail(FsOp::Write, EIO, "/f12.txt")},
       false,
       "/f10.txt",
       "/f12.txt"},
      // The other writer would make the second add first.
      {"a file added again is held up at its first open", {heldUp("near.txt")}, true},
      {"the second add of a file fails",
       {FaultRule::Fail(FsOp::Write, EIO, "twice.txt", 1, 1)},
       false},
      {"a file added again fails to open",
       {FaultRule::Fail(FsOp::Open, EACCES, "again.txt", -1, 1)},
       false},
      {"a file added again after its delete fails to write",
       {FaultRule::Fail(FsOp::Write, EIO, "back.txt", 1, 1)},
       false},
      {"a delete fails", {FaultRule::Fail(FsOp::Unlink, EACCES, "gone.txt")}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    events.Clear();
    const WriteBehindInstall inPlace = InstallPatch(patch, false, false, c.rules, {});
    EXPECT_EQ(inPlace.ok, c.ok);
    bool madeAhead = false;
    for (int round = 0; round < 3; ++round) {
      events.Clear();
      const WriteBehindInstall behind = InstallPatch(patch, true, false, c.rules, {});
      EXPECT_EQ(behind.ok, inPlace.ok);
      EXPECT_EQ(behind.codes, inPlace.codes);
      EXPECT_EQ(behind.message, inPlace.message);
      EXPECT_EQ(behind.reports, inPlace.reports);
      EXPECT_TRUE(behind.files == inPlace.files);
      if (c.heldUp != nullptr) {
        madeAhead = madeAhead || events.Before(c.later, std::string(c.heldUp) + " held");
      }
    }
    // Otherwise the case shows nothing of files made ahead.
    if (c.heldUp != nullptr) {
      EXPECT_TRUE(madeAhead) << c.later << " was never made while " << c.heldUp << " waited";
    }
  }
}

}  // namespace
}  // namespace orvyn::patch
