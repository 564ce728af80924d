// The start chain as a player meets it, from an old install to the running game: on a home with
// a Documents folder, with one that is a link to a folder elsewhere, and with none.
#include "e2e/chain/tests/chain_run.h"
#include "e2e/common/timeline_order.h"

namespace orvyn::e2e {
namespace {

class StartChain : public ChainRun, public ::testing::WithParamInterface<DocumentsFolder> {
 protected:
  StartChain() : ChainRun("test", GetParam()) {}
};

TEST_P(StartChain, FromAnOldInstallThroughEveryPatchToTheGame) {
  StartBoot();
  const auto record = WaitForGameClient(CHAIN_BOUND_MS);
  ASSERT_TRUE(record.has_value()) << "the game client did not start";
  ExpectTheGameStartedWithValidArguments(*record);
  ASSERT_TRUE(WaitUntilChainEnded(CHAIN_BOUND_MS));
  EXPECT_TRUE(ShownBoxes().empty());
  ExpectTheInstallIsComplete();
  // The user folder lies where the Documents folder leads; a link stays a link.
  const std::string config = "/My Games/HALCYON - Tidewake/ORVYN_BOOT.cfg";
  const bool linked = GetParam() == DocumentsFolder::Linked;
  EXPECT_EQ(fs::is_symlink(Home() + "/Documents"), linked);
  EXPECT_TRUE(fs::is_regular_file((linked ? LinkedDocuments() : Home() + "/Documents") + config));

  // Each patch came once, from its first byte.
  for (const std::string& patch : {BOOT_PATCH, GAME_PATCH_1, GAME_PATCH_2, EX1_PATCH}) {
    const auto requests = PatchRequests(patch);
    ASSERT_EQ(requests.size(), 1u) << patch;
    EXPECT_EQ(RangeStart(requests[0]), 0u) << patch;
  }

  const std::string bootPatch = "file=D" + std::string(BOOT_VERSION) + ".patch";
  const std::string gamePatch1 = "file=D" + std::string(GAME_VERSION_1) + ".patch";
  const std::string gamePatch2 = "file=D" + std::string(GAME_VERSION) + ".patch";
  const std::string ex1Patch = "file=D" + std::string(EX1_VERSION) + ".patch";
  // The events of the chain that must come in this order (others may come between).
  const std::vector<Step> chain = {
      {"updater", "install-begin", bootPatch},
      {"updater", "install-end", bootPatch},
      {"updater", "next-started", "program=orvynboot.exe"},
      {"updater", "install-end", gamePatch1},
      {"updater", "install-end", gamePatch2},
      {"updater", "install-end", ex1Patch},
      {"gameclient", "start", "valid=1"},
  };
  ASSERT_NO_FATAL_FAILURE(ExpectInOrder(Timeline(), chain));

  // No session id reaches the timeline: neither the page's nor the version check's.
  const std::string timeline = ReadFile(TimelinePath());
  EXPECT_EQ(timeline.find("TestSID"), std::string::npos);
  size_t sessions = 0;
  for (const auto& request : Publisher().CheckRequests()) {
    for (const auto& [name, value] : request.headers) {
      if (name == "X-Patch-Unique-Id") {
        ++sessions;
        EXPECT_EQ(timeline.find(value), std::string::npos);
      }
    }
    if (request.method == "POST" && request.target.find("/win32/") != std::string::npos) {
      const std::string sid = request.target.substr(request.target.rfind('/') + 1);
      ++sessions;
      EXPECT_EQ(timeline.find(sid), std::string::npos);
    }
  }
  EXPECT_GE(sessions, 2u);
}

std::string HomeName(const ::testing::TestParamInfo<DocumentsFolder>& info) {
  switch (info.param) {
    case DocumentsFolder::Linked:
      return "LinkedDocuments";
    case DocumentsFolder::Missing:
      return "NoDocuments";
    case DocumentsFolder::Plain:
      break;
  }
  return "PlainDocuments";
}

INSTANTIATE_TEST_SUITE_P(Home, StartChain,
                         ::testing::Values(DocumentsFolder::Plain, DocumentsFolder::Linked,
                                           DocumentsFolder::Missing),
                         HomeName);

}  // namespace
}  // namespace orvyn::e2e
