// The boot window's procedure on a window without an on-screen part: the close question, the boot
// thread's box requests and the messages it leaves alone.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include "boot/core/boot_codes.h"
#include "boot/core/tests/boot_fakes.h"
#include "boot/window/boot_boxes.h"
#include "boot/window/boot_renderer.h"
#include "boot/window/boot_sheets.h"
#include "boot/window/boot_window.h"
#include "foundation/errors/error_code_stack.h"
#include "platform/core/dialog_language.h"
#include "platform/dialogs/box_styles.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/send_message.h"
#include "platform/ui/window.h"
#include "suite/messaging/message_box_request.h"
#include "suite/messaging/own_requests.h"

namespace orvyn::boot {
namespace {

using testing::FakeBootHost;
using testing::FakeBootPatchClient;
using testing::FakeBootSystem;

// One box as the presenter received it. The texts are kept as UTF-8 so that tests can compare them
// with plain literals, and the ids tell which row each text was asked for by.
struct ShownBox {
  std::string text;
  std::string caption;
  uint32_t style;
  int32_t textId;
  int32_t captionId;
};

std::string Narrow16(const std::u16string& text) {
  return foundation::Utf8String(text).CStr();
}

// Waits really: the thread's clock moves only when the test says.
class RealSleeper final : public platform::Sleeper {
 public:
  // The requested time is ignored. One real millisecond lets other threads run between two looks
  // at the clock, and since the clock does not move here, a timed wait lasts until the test calls
  // AdvanceMs.
  void SleepMs(uint32_t) override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
};

// Gives each test a live window with its renderer and boot thread, over fakes for the client and
// the system. Boxes are recorded in m_boxes and answered from m_answers, so no test waits for a
// user.
class BootWindowProcedure : public ::testing::Test {
 protected:
  void SetUp() override {
    // Language 1 supplies the English texts that the tests compare with. The sheets are loaded
    // before GetSheetSet hands them to the context.
    m_sheets.Load(1);
    SetBootBoxPresenter([this](const std::u16string& text, const std::u16string& caption,
                               uint32_t style, platform::WindowHandle, int32_t textId,
                               int32_t captionId) {
      m_boxes.push_back({Narrow16(text), Narrow16(caption), style, textId, captionId});
      // Scripted answers are used up front to back, and an empty script answers OK. With {IDNO,
      // IDYES} the first box gets No, the second Yes and a third would get OK.
      const int answer = m_answers.empty() ? platform::IDOK : m_answers.front();
      if (!m_answers.empty())
        m_answers.erase(m_answers.begin());
      return answer;
    });
    m_context.sheets = m_sheets.GetSheetSet();
    // The window passes in its own handle and host, and the fixture adds its fakes and clock. The
    // lambda works on fixture members, so TearDown has to finish the thread before they go.
    m_context.makeThread = [this](platform::WindowHandle window, BootThreadHost& host) {
      BootThreadConfig config;
      config.skipVersionCheck = true;
      config.launcherPath = u"/install/boot/orvynlauncher.exe";
      config.bootWindow = window;
      return std::make_unique<BootThread>(
          config, BootThreadSeams{m_client, host, m_system, m_clock, m_sleeper});
    };
    // The context must be set before CreateWindow: the renderer and the boot thread already exist
    // when SetUp returns, and the thread comes from makeThread.
    SetBootWindowContext(&m_context);
    ASSERT_TRUE(platform::RegisterWindowClass({BOOT_WINDOW_CLASS, BootWindowProc}));
    platform::WindowCreation creation;
    creation.className = BOOT_WINDOW_CLASS;
    // A message-only parent: the window receives what is sent to it but is never put on the
    // screen.
    creation.parent = platform::HWND_MESSAGE;
    m_window = platform::CreateWindow(creation);
    // A fatal failure here skips the test body but not TearDown, which therefore checks the window
    // before destroying it.
    ASSERT_NE(m_window, platform::NULL_WINDOW);
  }

  void TearDown() override {
    // Let the thread end whatever it waits for, then close as the program does.
    m_clock.AdvanceMs(5000);
    // Taking the thread moves its ownership here, so it is waited for and destroyed while the
    // window, the context and the fakes still exist.
    if (std::unique_ptr<BootThread> thread = TakeBootThread())
      thread->Wait();
    // Messages the thread left behind are handled now, while the procedure still has its context.
    // They may close the window, hence the check that follows.
    platform::PumpPendingMessages();
    if (platform::IsWindow(m_window))
      platform::DestroyWindow(m_window);
    platform::UnregisterWindowClass(BOOT_WINDOW_CLASS);
    // The context and the presenter are shared beyond this fixture and point into it, so both are
    // cleared, and only after the window that uses them is gone.
    SetBootWindowContext(nullptr);
    SetBootBoxPresenter(nullptr);
    m_sheets.Unload();
  }

  // Sending is synchronous: the procedure has finished with the message when this returns, so its
  // effects can be checked at once.
  platform::LResult Send(uint32_t message, platform::WParam wParam = 0,
                         platform::LParam lParam = 0) {
    return platform::SendMessage(m_window, message, wParam, lParam);
  }

  BootSheets m_sheets;
  BootWindowContext m_context;
  platform::ManualClock m_clock{50000};
  RealSleeper m_sleeper;
  FakeBootPatchClient m_client;
  FakeBootSystem m_system;
  platform::WindowHandle m_window = platform::NULL_WINDOW;
  std::vector<ShownBox> m_boxes;
  std::vector<int> m_answers;
};

TEST_F(BootWindowProcedure, TheWindowStartsOnTheStatusPageWithItsFirstTexts) {
  BootRenderer* renderer = GetBootRenderer();
  ASSERT_NE(renderer, nullptr);
  EXPECT_TRUE(renderer->IsStatusPageShown());
  EXPECT_FALSE(renderer->IsProgressPageShown());
  EXPECT_EQ(Narrow16(renderer->Label(BootLabel::Status).GetText()),
            "Checking the HALCYON Updater/Launcher version.");
  EXPECT_EQ(Narrow16(renderer->Label(BootLabel::Time).GetText()), "Time Remaining: Unknown");
  EXPECT_EQ(Narrow16(renderer->Label(BootLabel::Size).GetText()), "0.00MB/0.00MB (0.00MB/s)");
  const updater::LabelRect status = renderer->Label(BootLabel::Status).GetRect();
  // The label's place follows from the window's size: its top lies 20 above the middle and its
  // right edge is the window's full width.
  EXPECT_EQ(status.top, BOOT_WINDOW_HEIGHT / 2 - 20);
  EXPECT_EQ(status.right, BOOT_WINDOW_WIDTH);
}

// The boot thread turns the page through the window thread, with a token of its own: the same
// number sent without it, as another program may send it, leaves the status page up.
TEST_F(BootWindowProcedure, OnlyTheBootThreadsOwnRequestTurnsToTheProgressPage) {
  BootRenderer* renderer = GetBootRenderer();
  ASSERT_NE(renderer, nullptr);
  int token = 0;
  struct Case {
    const char* what;
    std::function<void()> send;
    bool turned;
  };
  // The order matters. A turned page stays turned, so the one case that succeeds comes last and
  // every case before it still finds the status page up.
  const Case cases[] = {
      {"no token", [&] { Send(WM_BOOT_SHOW_PROGRESS_PAGE); }, false},
      {"a number from anywhere", [&] { Send(WM_BOOT_SHOW_PROGRESS_PAGE, 0, 0x1234); }, false},
      {"an address the process never sent",
       [&] { Send(WM_BOOT_SHOW_PROGRESS_PAGE, 0, reinterpret_cast<platform::LParam>(&token)); },
       false},
      {"the sender's live token",
       [&] { suite::SendWithOwnToken(m_window, WM_BOOT_SHOW_PROGRESS_PAGE, 0); }, true},
  };
  for (const Case& c : cases) {
    c.send();
    // Both pages are checked, so showing the two together or neither of them fails as well.
    EXPECT_EQ(renderer->IsStatusPageShown(), !c.turned) << c.what;
    EXPECT_EQ(renderer->IsProgressPageShown(), c.turned) << c.what;
  }
}

TEST_F(BootWindowProcedure, ClosingAsksFirstNoKeepsGoingYesCancelsAndTheEndQuitsWithoutAsking) {
  ASSERT_NE(GetBootThread(), nullptr);
  // One answer for each of the two closes below: No first, then Yes.
  m_answers = {platform::IDNO, platform::IDYES};
  // The close is reported as handled, and the window survives it whatever the answer is.
  EXPECT_EQ(Send(platform::WM_CLOSE), 1);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].textId, MSG_CANCEL_QUESTION);
  EXPECT_EQ(m_boxes[0].captionId, MSG_BOOT_CAPTION);
  EXPECT_EQ(m_boxes[0].style, platform::MB_YESNO);
  // No must leave the thread running as if nothing had been asked.
  EXPECT_FALSE(GetBootThread()->IsCancelled());

  EXPECT_EQ(Send(platform::WM_CLOSE), 1);
  EXPECT_TRUE(GetBootThread()->IsCancelled());
  EXPECT_TRUE(m_client.cancelRequested);
  EXPECT_EQ(Narrow16(GetBootRenderer()->Label(BootLabel::Title).GetText()),
            "Canceling orvynboot download.");
  // Yes only cancels. The window stays up until the thread has ended and asks it to close.
  EXPECT_TRUE(platform::IsWindow(m_window));

  // The thread, let go, ends without starting anything and asks the window to close.
  m_clock.AdvanceMs(2000);
  // The test thread owns the window, so it serves messages while it waits. Blocking without
  // serving could leave the boot thread stuck in a send to this very window.
  ASSERT_TRUE(platform::WaitWhileServing(
      [] { return GetBootThread()->GetBootState() == BOOT_DONE; }, 5000));
  // The state can read BOOT_DONE a moment before the thread has really returned, so the thread
  // itself is waited for too.
  GetBootThread()->Wait();
  ASSERT_TRUE(platform::WaitWhileServing([] { return platform::IsQuitRequested(); }, 5000,
                                         platform::ServeDuringWait::kEverything));
  // Still the two boxes from above: the close at the end asked nothing. A third question would
  // have been answered OK and counted here.
  EXPECT_EQ(m_boxes.size(), 2u);
  EXPECT_TRUE(m_system.launcherStarts.empty());
}

TEST_F(BootWindowProcedure, CopyDataFromTheUpdaterChangesNothing) {
  // Waiting for a known state first makes the comparison after the message meaningful.
  ASSERT_TRUE(platform::WaitWhileServing(
      [] { return GetBootThread()->GetBootState() == BOOT_START_LAUNCHER; }, 5000));
  const char bytes[] = "hello";
  // The size is 6, the five letters and the terminating zero.
  const platform::CopyDataStruct data{10, sizeof bytes, bytes};
  EXPECT_EQ(Send(platform::WM_COPYDATA, 0, reinterpret_cast<platform::LParam>(&data)), 0);
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_EQ(GetBootThread()->GetBootState(), BOOT_START_LAUNCHER);
  EXPECT_TRUE(platform::IsWindow(m_window));
}

TEST_F(BootWindowProcedure, EachErrorBoxListsItsOwnCodesAndDetailOnly) {
  foundation::ErrorCodeStack::Clear();
  {
    // The codes are on the stack when the request is built and cleared before it is sent. The box
    // still lists them, so they travel with the request and not through the stack.
    foundation::ErrorCodeStack::Push(404);
    foundation::ErrorCodeStack::Push(20446);
    foundation::ErrorCodeStack::Push(30605);
    suite::MessageBoxRequest request(ERROR_VERSION_CHECK, MSG_ERROR_CAPTION, nullptr, nullptr,
                                     m_window, platform::MB_OK);
    foundation::ErrorCodeStack::Clear();
    request.m_detailText = "/install/boot/orvynupdater.exe,/user/downloads/orvynupdater.exe";
    // Marks the request as one that its sender waits on, for this message only. It is declared
    // after the request, so it ends before the request does.
    const suite::OwnRequest live(WM_BOOT_ERROR_BOX_REQUEST, &request);
    Send(WM_BOOT_ERROR_BOX_REQUEST, reinterpret_cast<platform::WParam>(&request));
    EXPECT_EQ(request.m_result, platform::IDOK);
  }
  {
    // The second request has one code and no detail. Any of the first one's codes or paths in its
    // text would show that something was carried over.
    foundation::ErrorCodeStack::Push(ERROR_DOWNLOAD);
    suite::MessageBoxRequest request(ERROR_DOWNLOAD, MSG_ERROR_CAPTION, nullptr, nullptr, m_window,
                                     platform::MB_OK);
    foundation::ErrorCodeStack::Clear();
    const suite::OwnRequest live(WM_BOOT_ERROR_BOX_REQUEST, &request);
    Send(WM_BOOT_ERROR_BOX_REQUEST, reinterpret_cast<platform::WParam>(&request));
  }
  ASSERT_EQ(m_boxes.size(), 2u);
  EXPECT_EQ(m_boxes[0].caption, "ORVYN Boot Error");
  // A server's answer shows its own row rather than the request's generic one.
  EXPECT_EQ(m_boxes[0].text,
            "Unable to connect to the version check server.\n[404][20446][30605]\n"
            "/install/boot/orvynupdater.exe,/user/downloads/orvynupdater.exe");
  EXPECT_EQ(m_boxes[1].text, "Unable to download patch files.\n[11003]");
  EXPECT_TRUE(GetPendingErrorCodes().empty());
}

// A request reaches the window only from the thread that made it, while it waits: the same
// record named by a message that nobody of this process sent for it shows no box.
TEST_F(BootWindowProcedure, ABoxRequestThatNoThreadWaitsOnShowsNothing) {
  suite::MessageBoxRequest request(ERROR_DOWNLOAD, MSG_ERROR_CAPTION, nullptr, nullptr, m_window,
                                   platform::MB_OK);
  struct Case {
    uint32_t message;
    uint32_t liveFor;  // the message the request waits on, or 0
  };
  // The first two cases have no waiting sender at all. In the last two the record is live, but for
  // the other message, which must not count either.
  const Case cases[] = {{WM_BOOT_MESSAGE_BOX_REQUEST, 0},
                        {WM_BOOT_ERROR_BOX_REQUEST, 0},
                        {WM_BOOT_MESSAGE_BOX_REQUEST, WM_BOOT_ERROR_BOX_REQUEST},
                        {WM_BOOT_ERROR_BOX_REQUEST, WM_BOOT_MESSAGE_BOX_REQUEST}};
  for (const Case& c : cases) {
    // Made anew in each round, so one case's registration cannot make the next case's request
    // live.
    std::optional<suite::OwnRequest> live;
    if (c.liveFor != 0)
      live.emplace(c.liveFor, &request);
    EXPECT_EQ(Send(c.message, reinterpret_cast<platform::WParam>(&request)), 0);
  }
  // Checked once for all four cases, as a box shown by any of them would still be in the list.
  EXPECT_TRUE(m_boxes.empty());
  EXPECT_EQ(request.m_result, 1);
}

TEST_F(BootWindowProcedure, AMessageBoxRequestShowsItsRowsAndAnswers) {
  sheets::MessageArgumentList version;
  // The argument fills the caption's version: the caption ends in "Ver. 2019.01.01", while the
  // text has no place for it and stays as it is.
  version.AppendText(foundation::Utf8String("2019.01.01"));
  suite::MessageBoxRequest request(MSG_ALREADY_RUNNING, MSG_WINDOW_TITLE, nullptr, &version,
                                   m_window, platform::MB_YESNO);
  m_answers = {platform::IDNO};
  const suite::OwnRequest live(WM_BOOT_MESSAGE_BOX_REQUEST, &request);
  Send(WM_BOOT_MESSAGE_BOX_REQUEST, reinterpret_cast<platform::WParam>(&request));
  // The answer comes back in the request itself, where the waiting sender reads it.
  EXPECT_EQ(request.m_result, platform::IDNO);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0].text, "The HALCYON Updater/Launcher is already running.");
  EXPECT_EQ(m_boxes[0].caption, "ORVYN Boot Ver. 2019.01.01");
}

// The boot program's boxes speak, buttons too, the language its sheets were loaded in.
TEST(BootSheetsLanguage, TheBoxesButtonsTakeTheSheetsLanguage) {
  const struct {
    int language;
    platform::DialogLanguage buttons;
  } cases[] = {{0, platform::DialogLanguage::Japanese},
               {2, platform::DialogLanguage::German},
               {3, platform::DialogLanguage::French},
               {5, platform::DialogLanguage::English}};
  for (const auto& c : cases) {
    BootSheets sheets;
    sheets.Load(c.language);
    EXPECT_EQ(platform::GetDialogLanguage(), c.buttons) << c.language;
  }
  // The dialog language outlives the sheets that set it, so it is put back for the tests that run
  // afterwards.
  platform::SetDialogLanguage(platform::DialogLanguage::System);
}

}  // namespace
}  // namespace orvyn::boot
