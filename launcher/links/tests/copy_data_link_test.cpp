// The launcher's receiver of the updater's and the character-creation client's messages, the
// notices it sends the client, and who may send what.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/errors/error_code_stack.h"
#include "launcher/clientlink/client_link_records.h"
#include "launcher/core/tests/temp_folder.h"
#include "launcher/links/copy_data_link.h"
#include "launcher/links/tests/link_fakes.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "platform/process/process.h"
#include "testsupport/utf8_path.h"
#include "updater/link/caller_link_records.h"

namespace orvyn::launcher {
namespace {

namespace ecs = foundation::ErrorCodeStack;
using testing::FakeMessenger;
using testing::FakePeerCheck;
using testing::FakePeerSender;
using testing::FakeWorker;
using testing::LittleEndian;
using testing::ScopedWorker;

// Bare numbers can stand for windows here because the fakes only store and compare them.
constexpr platform::WindowHandle LAUNCHER = 0x1001;
constexpr platform::WindowHandle UPDATER = 0x2002;
constexpr platform::WindowHandle CLIENT = 0x3003;

// Sleeps advance the clock; a hook may act on each.
class HookedSleeper final : public platform::Sleeper {
 public:
  explicit HookedSleeper(platform::ManualClock& clock) : m_clock(clock) {}
  // The clock and the total move before the hook runs, so a hook that tests slept sees the wait
  // that has just ended, as the mailbox test needs when it acts at exactly 100.
  void SleepMs(uint32_t ms) override {
    m_clock.AdvanceMs(ms);
    slept += ms;
    if (onSleep)
      onSleep();
  }
  uint32_t slept = 0;
  std::function<void()> onSleep;

 private:
  // The same clock the link reads, so a wait inside the link also moves the time it measures.
  platform::ManualClock& m_clock;
};

// Runs a real CopyDataLink with real link state, mailbox and pending errors, while the peers, the
// window messenger, the sender check and the worker are fakes. Deliver calls the link directly on
// the test's thread, so its effects can be read as soon as it returns. Members are built in the
// order they are declared, so whatever m_link is given must stand above it.
class CopyDataLinkTest : public ::testing::Test {
 protected:
  // The error stack and the closing flag outlive a single test, so both are reset before the link
  // is used.
  void SetUp() override {
    ecs::Clear();
    SetClosing(false);
  }
  void TearDown() override { ecs::Clear(); }

  // Packs the record as WM_COPYDATA carries it: type, size in bytes and a pointer. An empty record
  // goes as size 0 with a null pointer. The struct lives only for the call, as it would in a real
  // send.
  platform::LResult Deliver(uint64_t type, const std::vector<uint8_t>& record,
                            platform::WParam wParam = 0) {
    const platform::CopyDataStruct data{type, static_cast<uint32_t>(record.size()),
                                        record.empty() ? nullptr : record.data()};
    return m_link.OnCopyData(LAUNCHER, platform::WM_COPYDATA, wParam, &data);
  }
  // Copies the codes out, so a hook can keep the stack as it was at one moment and compare it
  // later.
  std::vector<int> Stack() {
    foundation::ErrorCodeList codes;
    ecs::CopyToList(codes);
    return {codes.begin(), codes.end()};
  }

  FakePeerSender m_peers;
  FakeMessenger m_messenger;
  PeerLinkState m_links;
  FakePeerCheck m_senders;
  suite::Mailbox m_mailbox;
  PendingErrorState m_pending;
  // Starts at 5000 rather than 0, so a reply time taken from the clock can be told from the 0 that
  // stands for no reply yet.
  platform::ManualClock m_clock{5000};
  HookedSleeper m_sleeper{m_clock};
  CopyDataLink m_link{
      {m_peers, m_messenger, m_links, m_senders, m_mailbox, m_pending, m_clock, m_sleeper}};
  FakeWorker m_worker;
  // Declared last, so the worker is uninstalled before it and the link are destroyed.
  ScopedWorker m_scopedWorker{m_worker};
};

TEST_F(CopyDataLinkTest, TheUpdatersReportsReachTheWindowAndTheWorker) {
  // The hello alone fills in the window and counts as a first sign of life, stamped with the
  // clock's 5000.
  Deliver(updater::UPDATER_LINK_HELLO, updater::UpdaterHelloRecord{UPDATER}.Encode());
  EXPECT_EQ(m_links.updaterWindow.load(), UPDATER);
  EXPECT_EQ(m_links.updaterLastReply.load(), 5000u);

  Deliver(updater::UPDATER_LINK_READY, updater::ReadyRecord{UPDATER}.Encode(), UPDATER);
  ASSERT_EQ(m_messenger.sent.size(), 1u);
  EXPECT_EQ(m_messenger.sent[0].message, WM_LAUNCHER_SET_UPDATER_WINDOW);
  EXPECT_EQ(m_messenger.sent[0].wParam, UPDATER);

  InstallSample seen{};
  // wParam carries only the sample's address, so the sample is copied while the send is still
  // running.
  m_messenger.onSend = [&](const FakeMessenger::Message& m) {
    if (m.message == WM_LAUNCHER_INSTALL_SAMPLE)
      seen = *reinterpret_cast<const InstallSample*>(m.wParam);
    return 0;
  };
  Deliver(updater::UPDATER_LINK_PROGRESS, updater::InstallProgressRecord{300, 1200}.Encode());
  EXPECT_EQ(seen.done, 300u);
  EXPECT_EQ(seen.total, 1200u);

  // The two endings reach the worker by different signals: done raises signals to 1, cancelled
  // raises stopSignals to 1, and neither touches the other's count.
  Deliver(updater::UPDATER_LINK_DONE, {});
  Deliver(updater::UPDATER_LINK_CANCELLED, {});
  EXPECT_EQ(m_worker.signals, 1);
  EXPECT_EQ(m_worker.stopSignals, 1);

  // One ping is open when the answer comes 700 ms later: the count falls from 1 to 0 and the reply
  // time becomes 5000 + 700 = 5700.
  m_links.updaterPings = 1;
  m_clock.AdvanceMs(700);
  Deliver(updater::UPDATER_LINK_HEARTBEAT_REPLY, {});
  EXPECT_EQ(m_links.updaterPings.load(), 0);
  EXPECT_EQ(m_links.updaterLastReply.load(), 5700u);
}

// A record that names a window of another process than the peer's is dropped whole: the pings
// would go to that window, and the peer's liveness would be read from it.
TEST_F(CopyDataLinkTest, ARecordNamingAWindowOfAnotherProcessIsNotTaken) {
  constexpr platform::WindowHandle OTHER = 0x4004;
  // The fake refuses this window for both peers, while the sender itself still passes as updater
  // and as client, so the named window is the one ground for refusal.
  m_senders.foreignWindows = {OTHER};
  const struct {
    const char* name;
    uint64_t type;
    std::vector<uint8_t> record;
    bool taken;
  } cases[] = {
      {"the updater's own window", updater::UPDATER_LINK_HELLO,
       updater::UpdaterHelloRecord{UPDATER}.Encode(), true},
      {"another process's window as the updater's", updater::UPDATER_LINK_HELLO,
       updater::UpdaterHelloRecord{OTHER}.Encode(), false},
      {"the client's own window", CLIENT_LINK_REGISTER, ClientRegisterRecord{CLIENT}.Encode(),
       true},
      {"another process's window as the client's", CLIENT_LINK_REGISTER,
       ClientRegisterRecord{OTHER}.Encode(), false},
  };
  // The cases share one fixture, so the windows, reply times and phase are put back first;
  // otherwise a window taken in one case could hide a refusal in the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_links.updaterWindow = platform::NULL_WINDOW;
    m_links.gameWindow = platform::NULL_WINDOW;
    m_links.updaterLastReply = 0;
    m_links.gameLastReply = 0;
    m_worker.phase = CLIENT_STARTED;
    Deliver(c.type, c.record);
    const bool hello = c.type == updater::UPDATER_LINK_HELLO;
    const platform::WindowHandle named = hello ? UPDATER : CLIENT;
    EXPECT_EQ(hello ? m_links.updaterWindow.load() : m_links.gameWindow.load(),
              c.taken ? named : platform::NULL_WINDOW);
    EXPECT_EQ(hello ? m_links.updaterLastReply.load() : m_links.gameLastReply.load(),
              c.taken ? 5000u : 0u);
    // Only a registration that is taken moves the session from started to connected; a hello,
    // taken or not, leaves the phase as it was.
    EXPECT_EQ(m_worker.phase, !hello && c.taken ? CLIENT_CONNECTED : CLIENT_STARTED);
  }
}

TEST_F(CopyDataLinkTest, RecordsOfAnotherSizeAndMessagesFromAnotherPeerAreNotRead) {
  struct Case {
    uint64_t type;
    size_t size;
    bool fromUpdater;
    bool fromClient;
  };
  // Each case breaks one condition. Some have a wrong size: 6 bytes is one and a half four-byte
  // codes, and the done message, which carries nothing, comes with 4. Others have the right size
  // but the wrong sender, such as the 16-byte hello that is not from the updater. Type 999 must
  // have no effect whoever sends it.
  const Case cases[] = {
      {updater::UPDATER_LINK_HELLO, 8, true, true},
      {updater::UPDATER_LINK_PROGRESS, 15, true, true},
      {updater::UPDATER_LINK_ERROR, 1099, true, true},
      {updater::UPDATER_LINK_DONE, 4, true, true},
      {updater::UPDATER_LINK_HELLO, 16, false, true},  // the client posing as the updater
      {CLIENT_LINK_REGISTER, 16, true, false},         // the updater posing as the client
      {CLIENT_LINK_REGISTER, 12, true, true},
      {CLIENT_LINK_END, 0, true, false},
      {CLIENT_LINK_ERROR_CODES, 6, true, true},
      {999, 0, true, true},
  };
  for (const Case& c : cases) {
    m_senders.fromUpdater = c.fromUpdater;
    m_senders.fromClient = c.fromClient;
    // Filled with a nonzero byte, so a record read by mistake would leave a nonzero window behind
    // and fail the checks below.
    std::vector<uint8_t> record(c.size, 0x11);
    Deliver(c.type, record);
  }
  // Checked once after all the cases, since a trace left by one of them would normally still be
  // there. An end message that was obeyed, for instance, would have moved the phase away from
  // CLIENT_NONE.
  EXPECT_EQ(m_links.updaterWindow.load(), platform::NULL_WINDOW);
  EXPECT_EQ(m_links.gameWindow.load(), platform::NULL_WINDOW);
  EXPECT_EQ(m_links.updaterLastReply.load(), 0u);
  EXPECT_TRUE(m_messenger.sent.empty());
  EXPECT_EQ(m_worker.signals, 0);
  EXPECT_EQ(m_worker.phase, CLIENT_NONE);
  EXPECT_TRUE(Stack().empty());
}

TEST_F(CopyDataLinkTest, AnErrorReportPushesTheUpdatersCodesInItsOrderThenAsksForTheBox) {
  // A chunk's checksum failed: the updater's codes as its record lists them, newest first.
  updater::InstallErrorRecord report;
  report.codes = {20641, 20643};
  report.detail = "ex1.dat: block checksum";
  // Taken inside the hook, because the codes must already be on the stack when the window is asked
  // for the box; a look after Deliver could not show that order.
  std::vector<int> stackAtBox;
  m_messenger.onSend = [&](const FakeMessenger::Message& m) {
    if (m.message == WM_LAUNCHER_UPDATER_ERROR)
      stackAtBox = Stack();
    return 0;
  };
  Deliver(updater::UPDATER_LINK_ERROR, report.Encode());
  // The record lists 20641 before 20643 and the stack reads 20643, 20641: the codes are pushed
  // from the end of the list, so the record's newest is pushed last.
  EXPECT_EQ(stackAtBox, (std::vector<int>{20643, 20641}));
  EXPECT_EQ(m_pending.UpdaterErrorText(), "ex1.dat: block checksum");
}

TEST_F(CopyDataLinkTest, AnErrorReportsCountIsClampedAndItsTextMustEndInside) {
  std::vector<uint8_t> record = updater::InstallErrorRecord{{1, 2, 3}, "x"}.Encode();
  // Raises the count from 3 to 200. The link then pushes 16 codes, the three given and the unused
  // slots, and still asks for the box once.
  record[4] = 200;  // a count beyond the sixteen slots
  Deliver(updater::UPDATER_LINK_ERROR, record);
  EXPECT_EQ(Stack().size(), 16u);
  EXPECT_EQ(m_messenger.sent.size(), 1u);

  ecs::Clear();
  std::vector<uint8_t> unterminated = updater::InstallErrorRecord{{7}, ""}.Encode();
  // Overwrites everything from byte 76 to the end, which leaves the text without a terminator. The
  // whole report is refused: code 7 is not pushed and the number of messages stays at 1.
  std::fill(unterminated.begin() + 76, unterminated.end(), 'A');
  Deliver(updater::UPDATER_LINK_ERROR, unterminated);
  EXPECT_TRUE(Stack().empty());
  EXPECT_EQ(m_messenger.sent.size(), 1u);
}

TEST_F(CopyDataLinkTest, TheClientsCodesArePushedAndItsRequestsReachTheWindow) {
  // The client's codes are four-byte words pushed in the order they arrive, so the stack reads as
  // the record does, unlike the updater's report, which is pushed in reverse.
  Deliver(CLIENT_LINK_ERROR_CODES, LittleEndian({30334, 11054, 7}));
  EXPECT_EQ(Stack(), (std::vector<int>{30334, 11054, 7}));
  Deliver(CLIENT_LINK_READY_TO_PLAY, {});
  Deliver(CLIENT_LINK_UPDATE_FAILED, {});
  ASSERT_EQ(m_messenger.sent.size(), 2u);
  EXPECT_EQ(m_messenger.sent[0].message, WM_LAUNCHER_WAIT_PLAY);
  EXPECT_EQ(m_messenger.sent[1].message, WM_LAUNCHER_UPDATER_FAILED);
}

TEST_F(CopyDataLinkTest, TheClientRegistersAnswersPingsAndEnds) {
  m_worker.phase = CLIENT_STARTED;
  // Pings left open from before the registration; registering must set them to 0, or they would
  // hold back the first ping to the new client.
  m_links.gamePings = 3;
  Deliver(CLIENT_LINK_REGISTER, ClientRegisterRecord{CLIENT}.Encode());
  EXPECT_EQ(m_links.gameWindow.load(), CLIENT);
  EXPECT_EQ(m_links.gamePings.load(), 0);
  EXPECT_EQ(m_links.gameLastReply.load(), 5000u);
  EXPECT_EQ(m_worker.phase, CLIENT_CONNECTED);
  // An answer without a ping makes the count negative: the next ping waits until it is 0 again.
  Deliver(CLIENT_LINK_PING_REPLY, {});
  EXPECT_EQ(m_links.gamePings.load(), -1);
  // The end clears the window and sets the phase to available at once, without waiting for the
  // silence limit of the client timer.
  Deliver(CLIENT_LINK_END, {});
  EXPECT_EQ(m_links.gameWindow.load(), platform::NULL_WINDOW);
  EXPECT_EQ(m_worker.phase, CLIENT_AVAILABLE);
}

TEST_F(CopyDataLinkTest, AVersionWriteAnswerWaitsForRoomButNotForEver) {
  // Fills the slot, so the next answer finds no room and has to wait in the sleeper.
  for (int i = 0; i < suite::Mailbox::SLOT_CAPACITY; ++i)
    m_mailbox.Push(suite::Mailbox::SLOT_VERSION_WRITE_RESULT, 1);
  // The worker takes a value while the answer waits.
  m_sleeper.onSleep = [&] {
    // Frees one place when the total is exactly 100, so the link's sleeps must add up to that
    // number. The answer then goes in with no further sleep, which leaves slept at 100.
    if (m_sleeper.slept == 100) {
      int32_t taken = 0;
      m_mailbox.Pop(suite::Mailbox::SLOT_VERSION_WRITE_RESULT, taken);
    }
  };
  Deliver(updater::UPDATER_LINK_WRITE_VERSION_RESULT, updater::VersionWriteResult{30434}.Encode());
  EXPECT_EQ(m_sleeper.slept, 100u);
  int32_t value = 0;
  // Every value pushed by hand is 1, so 30434 can only be the answer just delivered. This pop
  // leaves one place free, and the single push below fills the slot again.
  ASSERT_TRUE(m_mailbox.Pop(suite::Mailbox::SLOT_VERSION_WRITE_RESULT, value));
  EXPECT_EQ(value, 30434);

  // Nobody takes one: given up after the worker's own wait.
  m_mailbox.Push(suite::Mailbox::SLOT_VERSION_WRITE_RESULT, 1);
  m_sleeper.onSleep = nullptr;
  m_sleeper.slept = 0;
  Deliver(updater::UPDATER_LINK_WRITE_VERSION_RESULT, updater::VersionWriteResult{0}.Encode());
  // With no one taking a value, the sleeps add up to exactly the limit and Deliver returns; the
  // window's thread is not held any longer.
  EXPECT_EQ(m_sleeper.slept, MAILBOX_RETRY_LIMIT_MS);
  // Closing gives it up at once.
  SetClosing(true);
  m_sleeper.slept = 0;
  Deliver(updater::UPDATER_LINK_WRITE_VERSION_RESULT, updater::VersionWriteResult{0}.Encode());
  EXPECT_EQ(m_sleeper.slept, 0u);
  // The flag belongs to the process, so it is lowered again for tests that do not use this
  // fixture.
  SetClosing(false);
}

TEST_F(CopyDataLinkTest, ABoxForAnUnknownClientIsHeldDeliveredOnceItRegistersAndShownOnce) {
  const std::u16string text = u"Unable to download patch files.";
  // With no client window nothing is sent, but the notice is kept with its type and texts until a
  // client can take it.
  m_link.SendGameNotice(platform::NULL_WINDOW, CLIENT_LINK_ERROR_BOX, &text, u"ORVYN Launcher");
  EXPECT_TRUE(m_peers.sent.empty());
  EXPECT_EQ(m_link.PendingType(), CLIENT_LINK_ERROR_BOX);
  m_link.DeliverPendingNotice();  // still no client
  EXPECT_TRUE(m_peers.sent.empty());

  Deliver(CLIENT_LINK_REGISTER, ClientRegisterRecord{CLIENT}.Encode());
  m_link.DeliverPendingNotice();
  ASSERT_EQ(m_peers.sent.size(), 1u);
  EXPECT_EQ(m_peers.sent[0].target, CLIENT);
  EXPECT_EQ(m_peers.sent[0].type, CLIENT_LINK_ERROR_BOX);
  const auto box = NoticeBoxRecord::Decode(m_peers.sent[0].record);
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, text);
  EXPECT_EQ(box->caption, u"ORVYN Launcher");
  // Delivery uses the notice up for the client, so a second call sends nothing.
  m_link.DeliverPendingNotice();
  EXPECT_EQ(m_peers.sent.size(), 1u);

  platform::ScriptedDialogs script({});
  const platform::ScopedDialogPresenter presenter(script);
  // Showing is tracked apart from delivery: the box already sent to the client is still shown
  // here, once, and the second call finds nothing left to show.
  m_link.ShowPendingNotice(LAUNCHER);
  m_link.ShowPendingNotice(LAUNCHER);
  const auto shown = script.Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Unable to download patch files.");
  EXPECT_EQ(shown[0].caption, "ORVYN Launcher");
}

TEST_F(CopyDataLinkTest, APlayNoticeCarriesNoTextAndIsNotShownByTheLauncher) {
  m_link.SendGameNotice(CLIENT, CLIENT_LINK_MAY_PLAY, nullptr, u"");
  ASSERT_EQ(m_peers.sent.size(), 1u);
  // Without a text the record still has its full size, all zero, so the receiver's size check
  // holds for each kind of notice.
  EXPECT_EQ(m_peers.sent[0].record, std::vector<uint8_t>(NoticeBoxRecord::SIZE, 0));
  EXPECT_FALSE(m_link.HasNoticeToShow());
}

TEST_F(CopyDataLinkTest, ProgressNoticesGoOnlyToAKnownClient) {
  GameNoticeA download;
  download.progress = 12.5f;
  const std::u16string title = u"Downloading orvyn - 2024.01.02.0000.0000";
  std::copy(title.begin(), title.end(), download.texts[0]);
  // A progress notice for an unknown client is not sent, and the next one goes out by itself when
  // the client is known.
  m_link.SendNoticeA(platform::NULL_WINDOW, CLIENT_LINK_DOWNLOAD_PROGRESS, download);
  EXPECT_TRUE(m_peers.sent.empty());
  m_link.SendNoticeA(CLIENT, CLIENT_LINK_DOWNLOAD_PROGRESS, download);
  ASSERT_EQ(m_peers.sent.size(), 1u);
  const auto decoded = DownloadNoticeRecord::Decode(m_peers.sent[0].record);
  ASSERT_TRUE(decoded);
  EXPECT_FLOAT_EQ(decoded->progress, 12.5f);
  EXPECT_EQ(decoded->title, title);

  GameNoticeB install;
  install.progress = -1.0f;
  // Fills the time text to its last place. The record keeps 127 characters, so a text without an
  // end is cut instead of being read past its array.
  std::fill(std::begin(install.texts[1]), std::end(install.texts[1]), u'x');  // no terminator
  m_link.SendNoticeB(CLIENT, CLIENT_LINK_INSTALL_START, install);
  ASSERT_EQ(m_peers.sent.size(), 2u);
  const auto installRecord = InstallNoticeRecord::Decode(m_peers.sent[1].record);
  ASSERT_TRUE(installRecord);
  EXPECT_EQ(installRecord->time, std::u16string(127, u'x'));
}

TEST_F(CopyDataLinkTest, ErrorBoxesGoToTheClientOnlyWhileItsSessionIsActive) {
  m_worker.phase = CLIENT_AVAILABLE;
  // The available phase means no session, so the box is refused and nothing is sent; the single
  // record counted below comes from the second call.
  EXPECT_FALSE(m_link.DivertErrorBox(u"text", u"caption"));
  m_worker.phase = CLIENT_CONNECTED;
  m_links.gameWindow = CLIENT;
  EXPECT_TRUE(m_link.DivertErrorBox(u"text", u"caption"));
  ASSERT_EQ(m_peers.sent.size(), 1u);
  EXPECT_EQ(m_peers.sent[0].type, CLIENT_LINK_ERROR_BOX);
  // Both calls ask without waiting, so a box is never held up by a client that is still settling.
  EXPECT_EQ(m_worker.sessionQueries, (std::vector<bool>{true, true}));
}

TEST(ProcessPeerCheck, ThePeerIsTheStartedProcessOrOneRunningAnExpectedProgram) {
  const pid_t id = platform::CurrentProcessId();
  const platform::PeerCredentials self{id};
  const std::string me = ProcessPeerCheck::ProgramOfProcess(id);
  ASSERT_FALSE(me.empty());
  // The process id alone is enough: the list of programs is empty.
  EXPECT_TRUE(ProcessPeerCheck::IsExpectedPeer(self, id, {}));
  // Id 0 stands for a start that is not known yet, so the programs decide. A path that cannot be
  // resolved does not stop the search, and the next entry matches.
  EXPECT_TRUE(ProcessPeerCheck::IsExpectedPeer(self, 0, {"/nonexistent/orvyn.exe", me}));
  // Another spelling of the same program is the same program.
  const std::filesystem::path spelled =
      testsupport::Utf8Path(me).parent_path() / "." / testsupport::Utf8Path(me).filename();
  EXPECT_TRUE(ProcessPeerCheck::IsExpectedPeer(self, 0, {testsupport::Utf8Text(spelled)}));
  testing::TempFolder folder;
  folder.Write("other.exe", "another program");
  // Neither ground holds: id + 1 is another process, and the listed program exists but is not the
  // one running.
  EXPECT_FALSE(ProcessPeerCheck::IsExpectedPeer(self, id + 1, {folder / "other.exe"}));
  // Without credentials nothing can be compared, so the answer is no although the id and the
  // program would both fit.
  EXPECT_FALSE(ProcessPeerCheck::IsExpectedPeer(std::nullopt, id, {me}));
}

}  // namespace
}  // namespace orvyn::launcher
