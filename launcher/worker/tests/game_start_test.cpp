/*
 * Checks how the worker starts the game and the character-creation client: which executable, which
 * arguments, and what is left behind when a start fails. The fake process starter keeps the
 * command lines, and LastStart decodes the latest one back into names and values. The game is
 * started by a direct call, while character creation is a request that the worker serves in its
 * next step, and the client phase must be CLIENT_AVAILABLE for it to be accepted. Only the last
 * test starts the worker's own thread; the others run the worker on the test's.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "foundation/args/encoded_arguments.h"
#include "foundation/errors/error_code_stack.h"
#include "launcher/worker/tests/worker_fakes.h"
#include "launcher/worker/worker_codes.h"
#include "platform/core/wide_text.h"
#include "suite/startup/user_path_argument.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"
#include "testsupport/utf8_path.h"

namespace orvyn::launcher {
namespace {

using testing::LAUNCHER_WINDOW;

class GameStartTest : public testing::WorkerFixture {
 protected:
  GameStartTest() {
    m_root.Write("trial/orvyn.exe", "trial");
    // These values come back in the expected arguments: the expansion 3 as
    // DEV.MaxEntitledExpansionID, the region 3 as SYS.Region and the language 2 as language.
    m_worker->SetMaxExpansion(3);
    m_worker->SetRegion(3);
    m_context.SetBootValue(foundation::BOOT_KEY_LANGUAGE, 2);
  }
  // Set or removed for each case, and as before the test once it ends.
  std::optional<testsupport::ScopedEnv> m_launchedFrom;

  // The page asks for the character-creation client; the idle worker serves the request.
  bool AskCharacterCreation() {
    // True tells that the request was taken, not that the client started; a refused request runs
    // no step.
    const bool asked = m_worker->StartCharacterCreation();
    if (asked)
      m_worker->RunOneStep();
    return asked;
  }

  // The executable and the decoded arguments of the last start.
  std::map<std::string, std::string> LastStart(std::string& executable) {
    // The line has the form "program" "arguments". For "a" "b", seven characters, split is 2: the
    // program is the one character from 1, and the arguments are the 7 - 2 - 4 = 1 character from
    // 5. At least one start must have been recorded, as back() needs an element.
    const std::string& line = m_processes.commandLines.back();
    const size_t split = line.find("\" \"");
    executable = line.substr(1, split - 1);
    foundation::EncodedArguments arguments(m_clock);
    EXPECT_TRUE(arguments.Decode(line.substr(split + 3, line.size() - split - 4)));
    std::map<std::string, std::string> values;
    std::string key;
    std::string value;
    for (size_t i = 0; arguments.GetEntry(i, key, value); ++i)
      values[key] = value;
    return values;
  }
};

TEST_F(GameStartTest, GameClientArgumentsByColumn) {
  // IsSteam goes to the game started from Steam but not to character creation, which gets
  // CallerWindow instead. The maps are compared whole, so an argument too many fails like a
  // missing one.
  const struct {
    const char* name;
    bool characterCreation;
    bool steam;
    std::map<std::string, std::string> expected;
  } cases[] = {
      {"game",
       false,
       false,
       {{"DEV.UseArcPack", "1"},
        {"DEV.DataPathType", "1"},
        {"DEV.MaxEntitledExpansionID", "3"},
        {"SYS.Region", "3"},
        {"language", "2"},
        {"ver", "2020.01.01.0000.0000"},
        {"DEV.TestSID", "SID-FROM-CHECK"},
        {"resetConfig", "0"}}},
      {"game for Steam",
       false,
       true,
       {{"DEV.UseArcPack", "1"},
        {"DEV.DataPathType", "1"},
        {"DEV.MaxEntitledExpansionID", "3"},
        {"SYS.Region", "3"},
        {"language", "2"},
        {"ver", "2020.01.01.0000.0000"},
        {"IsSteam", "1"},
        {"DEV.TestSID", "SID-FROM-CHECK"},
        {"resetConfig", "0"}}},
      {"character creation for Steam",
       true,
       true,
       {{"DEV.UseArcPack", "1"},
        {"DEV.DataPathType", "1"},
        {"DEV.MaxEntitledExpansionID", "3"},
        {"SYS.Region", "3"},
        {"language", "2"},
        {"ver", "2020.01.01.0000.0000"},
        {"DEV.TestSID", "SID-FROM-CHECK"},
        {"resetConfig", "0"},
        {"CallerWindow", std::to_string(LAUNCHER_WINDOW)}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The earlier guard ends before the next one is made, so that the next finds, and later
    // restores, the value from before the test.
    m_launchedFrom.reset();
    m_launchedFrom.emplace("IS_ORVYN_LAUNCH_FROM_STEAM", c.steam ? "1" : nullptr);
    if (c.characterCreation) {
      m_worker->SetSessionPhase(CLIENT_AVAILABLE);
      EXPECT_TRUE(AskCharacterCreation());
      EXPECT_EQ(m_worker->GetClientPhase(), CLIENT_STARTED);
    } else {
      EXPECT_EQ(m_worker->StartGame(), WORKER_EXIT);
    }
    std::string executable;
    auto values = LastStart(executable);
    EXPECT_EQ(executable, m_root / (c.characterCreation ? "trial/orvyn.exe" : "game/orvyn.exe"));
    // The user path depends on the test's own folder, so it is taken out after a check that it was
    // there; the next test reads it.
    EXPECT_EQ(values.erase("UserPath"), 1u);
    EXPECT_EQ(values, c.expected);
  }
}

// The game reads its user folder in the ANSI code page: it is given one that names the player's
// folder, whether the code page spells it (José) or not (Japanese on a Western system, where the
// folder's short form is passed).
TEST_F(GameStartTest, TheGameIsGivenTheUserFolderAsItReadsIt) {
  for (const char* name : {"Jos\xC3\xA9",
                           "\xE3\x83\xA6\xE3\x83\xBC\xE3\x82\xB6\xE3\x83\xBC "
                           "\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xAB\xE3\x83\x80"}) {
    SCOPED_TRACE(name);
    testsupport::TempFolder user(name);
    // The folder is recognised by this file rather than by its name, since a short form is spelt
    // differently.
    user.Write("marker", "here");
    m_context.Paths().userPath = platform::Utf8ToUtf16(user.Root());
    EXPECT_EQ(m_worker->StartGame(), WORKER_EXIT);
    const std::string& line = m_processes.commandLines.back();
    const size_t split = line.find("\" \"");
    foundation::EncodedArguments arguments(m_clock);
    ASSERT_TRUE(arguments.Decode(line.substr(split + 3, line.size() - split - 4)));
    const std::optional<std::u16string> read =
        suite::ReadUserPathArgument(arguments.Get("UserPath"));
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(testsupport::Exists(platform::Utf16ToUtf8(*read) + "/marker"));
  }
}

TEST_F(GameStartTest, ASessionIdOfNullIsLeftOut) {
  m_patchClient.sessionId = "NULL";
  m_worker->StartGame();
  std::string executable;
  EXPECT_EQ(LastStart(executable).count("DEV.TestSID"), 0u);
}

TEST_F(GameStartTest, AConfigurationResetIsPassedOnOnce) {
  m_context.SetBootValue(foundation::BOOT_KEY_CONFIG_RESET, 1);
  std::string executable;
  m_worker->StartGame();
  EXPECT_EQ(LastStart(executable)["resetConfig"], "1");
  m_worker->StartGame();
  EXPECT_EQ(LastStart(executable)["resetConfig"], "0");
}

TEST_F(GameStartTest, DirectX11IsNeverChosenWithoutDirect3D) {
  m_root.Write("game/orvyn_dx11.exe", "dx11");
  m_context.SetBootValue(foundation::BOOT_KEY_DX11_ENABLED, 1);
  m_worker->StartGame();
  std::string executable;
  LastStart(executable);
  EXPECT_EQ(executable, m_root / "game/orvyn.exe");
}

TEST_F(GameStartTest, AGameThatDoesNotStartShowsItsCodes) {
  m_processes.commandLineError = 2;
  EXPECT_EQ(m_worker->StartGame(), WORKER_SHOW_START_PAGE);
  const auto boxes = m_messenger.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].textId, 11000);
  EXPECT_EQ(boxes[0].captionId, 407);
  // The codes run from cause to consequence: the system's error 2, the mark that it is a Win32
  // code, then the launcher's own.
  EXPECT_EQ(boxes[0].codes,
            (std::vector<int>{2, foundation::ERR_WIN32_ERROR, ERR_LAUNCHER_GAME_START}));
}

TEST_F(GameStartTest, CharacterCreationOnlyFromAvailable) {
  EXPECT_FALSE(AskCharacterCreation());  // CLIENT_NONE
  m_worker->SetSessionPhase(CLIENT_AVAILABLE);
  // A window left from an earlier client: the start must clear it, take the new process ID and
  // count the last reply from now.
  m_links.gameWindow = 77;
  EXPECT_TRUE(AskCharacterCreation());
  EXPECT_EQ(m_links.gameWindow.load(), platform::NULL_WINDOW);
  EXPECT_EQ(m_links.gameProcessId.load(), 4242);
  EXPECT_EQ(m_links.gameLastReply.load(), m_clock.TickCount());
  EXPECT_EQ(m_context.BootValue(foundation::BOOT_KEY_STARTUP_CHARA_CREATION), 1u);
  EXPECT_FALSE(AskCharacterCreation());  // already started
}

TEST_F(GameStartTest, AMissingOrFailingTrialClientGoesBackToAvailable) {
  m_worker->SetSessionPhase(CLIENT_AVAILABLE);
  m_processes.commandLineError = 5;
  EXPECT_TRUE(AskCharacterCreation());
  EXPECT_EQ(m_worker->GetClientPhase(), CLIENT_AVAILABLE);
  EXPECT_EQ(m_messenger.Boxes().back().codes,
            (std::vector<int>{5, foundation::ERR_WIN32_ERROR, ERR_LAUNCHER_GAME_START}));

  std::filesystem::remove(testsupport::Utf8Path(m_root / "trial/orvyn.exe"));
  // No new phase is set here: the failure above put it back to available, and that is why this
  // request is taken. The start error 5 still stands, yet the box is the one for the missing
  // program.
  EXPECT_TRUE(AskCharacterCreation());
  EXPECT_EQ(m_worker->GetClientPhase(), CLIENT_AVAILABLE);
  EXPECT_EQ(m_messenger.Boxes().back().textId, 11110);
}

TEST_F(GameStartTest, ThePagesCharacterCreationRunsOnTheWorkerAndNeverHoldsTheCaller) {
  const struct {
    const char* name;
    bool versionsReadable;
    ClientPhase after;
  } cases[] = {
      {"a readable install", true, CLIENT_STARTED},
      // Read again and again for eleven seconds before the worker gives up.
      {"game version files that cannot be read", false, CLIENT_AVAILABLE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.versionsReadable)
      std::filesystem::remove(testsupport::Utf8Path(m_root / "game/orvyngame.ver"));
    m_worker->SetSessionPhase(CLIENT_AVAILABLE);
    // A wait would move the fake clock, so an unchanged tick count shows that the request returned
    // without one.
    const uint32_t before = m_clock.TickCount();
    const size_t starts = m_processes.commandLines.size();
    EXPECT_TRUE(m_worker->StartCharacterCreation());
    EXPECT_EQ(m_clock.TickCount(), before) << "the caller waited";
    EXPECT_EQ(m_processes.commandLines.size(), starts) << "started on the caller's thread";
    EXPECT_FALSE(m_worker->StartCharacterCreation()) << "one start at a time";
    m_worker->RunOneStep();
    EXPECT_EQ(m_worker->GetClientPhase(), c.after);
    EXPECT_EQ(m_processes.commandLines.size(), starts + (c.versionsReadable ? 1 : 0));
    m_root.Write("game/orvyngame.ver", "2020.01.01.0000.0000");
  }
}

// Under ThreadSanitizer: the page's requests arrive on another thread while the worker downloads
// and lists patches from the game's version files.
TEST_F(GameStartTest, CharacterCreationAskedForDuringThePatchRunIsStartedByTheWorker) {
  m_context.SetBootValue(foundation::BOOT_KEY_STARTUP_CHARA_CREATION, 1);
  for (int n = 0; n < 100; ++n) {
    m_patchClient.result.patchList.push_back(
        testing::Entry("https://p.example/game/a/D" + std::to_string(n) + ".patch",
                       "2020.02." + std::to_string(n), 100));
  }
  // Each download takes 200 polls in progress (3) before the one that finishes it (5). With 100
  // patches that is 20100 polls, which keeps the run busy while requests come in.
  m_patchClient.eachDownload.assign(200, {3, 50});
  m_patchClient.eachDownload.push_back({5, 100});
  m_peers.updaterWindow = testing::UPDATER_WINDOW;
  // Type 10 is the install request; the signal answers it in the updater's place, without which
  // the worker would wait on.
  m_peers.onSend = [this](const testing::PeerSend& send) {
    if (send.type == 10)
      m_worker->Signal();
  };
  ASSERT_TRUE(m_worker->Start());
  ASSERT_TRUE(m_worker->SetState(WORKER_CHECK_AND_PATCH));
  // Real time, not the fake clock: a worker that never serves the requests fails the count below
  // after a minute instead of looping for ever.
  const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (m_processes.started.load() < 5 && std::chrono::steady_clock::now() < bound) {
    m_worker->SetSessionPhase(CLIENT_AVAILABLE);  // the client ended again
    m_worker->StartCharacterCreation();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  m_worker->RequestExit();
  // The worker must be gone before startThreads is read, as its thread adds to the list.
  m_worker.reset();
  EXPECT_GE(m_processes.startThreads.size(), 5u);
  for (const std::thread::id& thread : m_processes.startThreads)
    EXPECT_NE(thread, std::this_thread::get_id()) << "started on the page's thread";
}

}  // namespace
}  // namespace orvyn::launcher
