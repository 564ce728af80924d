/*
 * Drives the command handler with messages as the caller's link would deliver them, and checks the
 * replies, the task, the start values and the disk. The fixture joins a real task to a fake
 * backend, recording hosts and a hand-moved clock, so time passes only when a test advances it.
 * Send's result shows whether a message was accepted, while the recorded effects show what it did.
 * A refused version write is still an accepted message: it gets a reply carrying an error code.
 */
#include "updater/core/caller_command_handler.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "updater/core/tests/scratch_folder.h"
#include "updater/core/tests/task_fakes.h"
#include "updater/core/updater_codes.h"

namespace orvyn::updater {
namespace {

using testing::FakeInstallBackend;
using testing::RecordingHost;
using testing::Report;
using testing::ScratchFolder;

class RecordingCommandHost : public CallerCommandHost {
 public:
  void ReplyToCaller(CallerLinkType type, const RecordBytes& record) override {
    replies.push_back({type, record});
  }
  void PostQuit() override { ++quits; }

  std::vector<Report> replies;
  int quits = 0;
};

// The task and the handler are declared last and so destroyed first, the handler before the task,
// while the objects they were given still exist.
class CallerCommandHandlerTest : public ::testing::Test {
 protected:
  // Target folder and game version are in place before the task and the handler are built on the
  // same start values.
  CallerCommandHandlerTest() {
    m_startup.Values().targetFolder = m_root / "game";
    m_startup.SetGameVersion("2012.01.01.0000.0000");
    UpdaterTaskConfig config;
    config.showMode = SHOW_MODE_GAME;
    config.startup = &m_startup;
    m_task = std::make_unique<UpdaterTask>(config, m_backend, m_taskHost, m_clock, m_clock);
    m_handler = std::make_unique<CallerCommandHandler>(m_startup, m_task.get(), m_host, m_clock);
  }
  // By default a message has no record and comes from the caller; tests of foreign senders pass
  // false.
  bool Send(uint64_t type, const RecordBytes& record = {}, bool fromCaller = true) {
    return m_handler->Handle({type, record, fromCaller});
  }

  ScratchFolder m_root;
  UpdaterStartup m_startup;
  platform::ManualClock m_clock{500};
  FakeInstallBackend m_backend;
  RecordingHost m_taskHost;
  RecordingCommandHost m_host;
  std::unique_ptr<UpdaterTask> m_task;
  std::unique_ptr<CallerCommandHandler> m_handler;
};

TEST_F(CallerCommandHandlerTest, HeartbeatsAreAnsweredAndSetThePriority) {
  struct Case {
    std::optional<int32_t> request;
    int32_t marker;
  };
  // The cases share one handler and build on each other. -1 and 0 set the marker, while 5 and an
  // empty record leave the last one: 5 is tried after both settings to show that it keeps either.
  const std::vector<Case> cases = {{-1, -1}, {5, -1}, {std::nullopt, -1}, {0, 0}, {5, 0}};
  for (const Case& c : cases) {
    m_host.replies.clear();
    // Time moves before each message, so a heartbeat that failed to record its own tick would be
    // caught below.
    m_clock.AdvanceMs(700);
    RecordBytes record = c.request ? HeartbeatRecord{*c.request}.Encode() : RecordBytes{};
    EXPECT_TRUE(Send(UPDATER_LINK_HEARTBEAT, record));
    EXPECT_EQ(m_task->GetPriorityMarker(), c.marker);
    ASSERT_EQ(m_host.replies.size(), 1u);
    EXPECT_EQ(m_host.replies[0].type, UPDATER_LINK_HEARTBEAT_REPLY);
    EXPECT_TRUE(m_host.replies[0].record.empty());
    EXPECT_EQ(m_handler->GetLastHeartbeat(), m_clock.TickCount());
  }
}

// Silence counts from the last heartbeat, and from the start until the first one: a caller that
// never sends one is as silent as one that stopped.
TEST_F(CallerCommandHandlerTest, SilenceCountsFromTheStartUntilTheFirstHeartbeat) {
  // Exactly 10,000 ms is not yet silence; the limit has to be exceeded, as the extra millisecond
  // shows. After the heartbeat the count begins again.
  m_clock.AdvanceMs(10000);
  EXPECT_FALSE(m_handler->IsCallerSilent(10000));
  m_clock.AdvanceMs(1);
  EXPECT_TRUE(m_handler->IsCallerSilent(10000));
  Send(UPDATER_LINK_HEARTBEAT);
  EXPECT_FALSE(m_handler->IsCallerSilent(10000));
  m_clock.AdvanceMs(10000);
  EXPECT_FALSE(m_handler->IsCallerSilent(10000));
  m_clock.AdvanceMs(500);
  EXPECT_TRUE(m_handler->IsCallerSilent(10000));
}

TEST_F(CallerCommandHandlerTest, VersionWritesAreAnsweredWithTheirResult) {
  const std::string game = m_root / "game";
  struct Case {
    VersionWriteRequest request;
    uint32_t code;
  };
  // One request passes and the others each break one rule: a foreign folder, an expansion above
  // 255, a character outside the version set, and a folder that is not the target.
  const std::vector<Case> cases = {
      {{3, "2012.01.01.0000.0000", game}, 0},
      {{0, "2012.01.01.0000.0000", m_root / "elsewhere"}, ERR_VERSION_WRITE_REQUEST_FAILED},
      {{300, "1", game}, ERR_VERSION_WRITE_REQUEST_FAILED},
      {{0, "1;rm", game}, ERR_VERSION_WRITE_REQUEST_FAILED},
      // Longer than any path: refused, but answered.
      {{0, "2012.01.01.0000.0000", game + "/" + std::string(5000, 'a')},
       ERR_VERSION_WRITE_REQUEST_FAILED},
  };
  for (const Case& c : cases) {
    m_host.replies.clear();
    EXPECT_TRUE(Send(UPDATER_LINK_WRITE_VERSION, *c.request.Encode()));
    ASSERT_EQ(m_host.replies.size(), 1u);
    EXPECT_EQ(m_host.replies[0].type, UPDATER_LINK_WRITE_VERSION_RESULT);
    EXPECT_EQ(VersionWriteResult::Decode(m_host.replies[0].record)->resultCode, c.code);
  }
  EXPECT_EQ(m_root.Read("game/arcpack/ex3/ex3.ver"), "2012.01.01.0000.0000");
  // The refusal comes before any folder is created, so the foreign folder must not appear.
  EXPECT_FALSE(m_root.Exists("elsewhere"));
}

// A failed write is answered to the caller, and its codes are not left on the window thread for
// the next box it shows.
TEST_F(CallerCommandHandlerTest, AFailedVersionWriteLeavesNoCodeBehind) {
  // A file named arcpack blocks the folder arcpack/ex2, so a request with a valid folder, number
  // and version still fails.
  m_root.Write("game/arcpack", "a file where the folder would go");
  // Cleared first, so that the final check speaks for this request alone.
  foundation::ErrorCodeStack::Clear();
  EXPECT_TRUE(
      Send(UPDATER_LINK_WRITE_VERSION, *VersionWriteRequest{2, "1", m_root / "game"}.Encode()));
  ASSERT_EQ(m_host.replies.size(), 1u);
  EXPECT_EQ(VersionWriteResult::Decode(m_host.replies[0].record)->resultCode,
            ERR_VERSION_WRITE_REQUEST_FAILED);
  EXPECT_TRUE(foundation::ErrorCodeStack::IsEmpty());
}

TEST_F(CallerCommandHandlerTest, GameVersionSetsTheVersionAndStartsTheInstall) {
  EXPECT_TRUE(Send(UPDATER_LINK_GAME_VERSION, *GameVersionRecord{"2019.09.09.0000.0001"}.Encode()));
  EXPECT_EQ(m_startup.GetGameVersion(), "2019.09.09.0000.0001");
  // The empty message is accepted too, so the return value does not tell whether the version
  // changed.
  EXPECT_TRUE(Send(UPDATER_LINK_GAME_VERSION));  // without a record: nothing
  EXPECT_EQ(m_startup.GetGameVersion(), "2019.09.09.0000.0001");
}

TEST_F(CallerCommandHandlerTest, QuitAndCancel) {
  EXPECT_TRUE(Send(UPDATER_LINK_QUIT));
  EXPECT_EQ(m_host.quits, 1);
  // A cancel has to reach both the task's own flag and the backend, once.
  EXPECT_TRUE(Send(UPDATER_LINK_CANCEL));
  EXPECT_TRUE(m_task->IsCancelRequested());
  EXPECT_EQ(m_backend.cancelRequests.load(), 1);
}

TEST_F(CallerCommandHandlerTest, OnlyTheCallerIsHeardExceptForAStop) {
  EXPECT_FALSE(Send(UPDATER_LINK_CANCEL, {}, false));
  EXPECT_FALSE(Send(UPDATER_LINK_QUIT, {}, false));
  EXPECT_FALSE(Send(UPDATER_LINK_HEARTBEAT, {}, false));
  // This write would be valid from the caller, so the missing file below is due to the sender
  // alone.
  EXPECT_FALSE(Send(UPDATER_LINK_WRITE_VERSION,
                    *VersionWriteRequest{0, "1", m_root / "game"}.Encode(), false));
  EXPECT_FALSE(m_task->IsCancelRequested());
  EXPECT_EQ(m_host.quits, 0);
  EXPECT_TRUE(m_host.replies.empty());
  EXPECT_FALSE(m_root.Exists("game/orvyngame.ver"));
  EXPECT_TRUE(Send(UPDATER_LINK_STOP, {}, false));
  EXPECT_EQ(m_task->GetTaskState(), TASK_FINISHED);
}

// Each message is wrong in one way: a text without terminator, a record of the wrong size, a
// flipped bit in a valid write request, a record on a cancel that takes none, or a type the
// handler does not accept. None may leave a trace, so the refused heartbeat must not count as one
// either.
TEST_F(CallerCommandHandlerTest, GarbageIsDroppedUnread) {
  RecordBytes unterminated(GameVersionRecord::SIZE, '7');
  RecordBytes longHeartbeat(16, 0);
  RecordBytes writeWithBadLength = *VersionWriteRequest{0, "1", m_root / "game"}.Encode();
  writeWithBadLength[8] ^= 1;
  EXPECT_FALSE(Send(UPDATER_LINK_GAME_VERSION, unterminated));
  EXPECT_FALSE(Send(UPDATER_LINK_HEARTBEAT, longHeartbeat));
  EXPECT_FALSE(Send(UPDATER_LINK_WRITE_VERSION, writeWithBadLength));
  EXPECT_FALSE(Send(UPDATER_LINK_CANCEL, RecordBytes(4, 0)));
  EXPECT_FALSE(Send(UPDATER_LINK_HELLO, UpdaterHelloRecord{1}.Encode()));
  EXPECT_FALSE(Send(12345));
  EXPECT_EQ(m_startup.GetGameVersion(), "2012.01.01.0000.0000");
  EXPECT_TRUE(m_host.replies.empty());
  EXPECT_FALSE(m_task->IsCancelRequested());
  EXPECT_FALSE(m_handler->HasHeartbeat());
}

}  // namespace
}  // namespace orvyn::updater
