#pragma once
// The launcher window's procedure on a window without a display, with fakes for the worker, the
// page, the peers and the boxes; the window is made by Create().
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "launcher/clientlink/client_link_records.h"
#include "launcher/core/launcher_messages.h"
#include "launcher/core/launcher_sheets.h"
#include "launcher/procedure/launcher_procedure.h"
#include "launcher/window/page_message_box.h"
#include "launcher/window/tests/window_fakes.h"
#include "platform/dialogs/box_styles.h"
#include "platform/dialogs/scripted_dialogs.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/send_message.h"
#include "platform/ui/window.h"
#include "suite/messaging/message_box_request.h"

namespace orvyn::launcher::testing {

inline constexpr const char* TEST_CLASS = "LauncherProcedureTest";
inline constexpr platform::WindowHandle UPDATER = 0x2002;
inline constexpr platform::WindowHandle CLIENT = 0x3003;

class LauncherProcedureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    foundation::ErrorCodeStack::Clear();
    SetClosing(false);
    m_sheets.Load(1);
    Script({});
    platform::RegisterWindowClass({TEST_CLASS, LauncherWindowProc});
    SetLauncherProcedure(&m_procedure);
  }
  void TearDown() override {
    if (platform::IsWindow(m_window))
      platform::DestroyWindow(m_window);
    SetLauncherProcedure(nullptr);
    SetWorkerControl(nullptr);
    platform::UnregisterWindowClass(TEST_CLASS);
    m_presenter.reset();
    // A quit asked for by a test ends no later loop.
    platform::WaitWhileServing([] { return !platform::IsQuitRequested(); }, 10);
    SetClosing(false);
    foundation::ErrorCodeStack::Clear();
  }

  // The window as start-up makes it; WM_CREATE makes the worker (here the fake).
  void Create() {
    platform::WindowCreation creation;
    creation.className = TEST_CLASS;
    creation.parent = platform::HWND_MESSAGE;
    m_window = platform::CreateWindow(creation);
    ASSERT_NE(m_window, platform::NULL_WINDOW);
    page.window->AttachWindow(m_window);
  }
  // As the launcher's own threads send: with the proof that the message comes from them.
  platform::LResult Send(uint32_t message, platform::WParam wParam = 0,
                         platform::LParam lParam = 0) {
    return m_messenger.Send(m_window, message, wParam, lParam);
  }
  void Deliver(uint64_t type, const std::vector<uint8_t>& record) {
    const platform::CopyDataStruct data{type, static_cast<uint32_t>(record.size()),
                                        record.empty() ? nullptr : record.data()};
    Send(platform::WM_COPYDATA, 0, reinterpret_cast<platform::LParam>(&data));
  }
  std::vector<platform::DialogLogEntry> Boxes() { return m_script->Shown(); }
  // Boxes from now on are answered from these lines.
  void Script(std::vector<std::string> answers) {
    m_presenter.reset();
    m_script = std::make_unique<platform::ScriptedDialogs>(std::move(answers));
    m_presenter = std::make_unique<platform::ScopedDialogPresenter>(*m_script);
  }

  WindowFixture page;
  LauncherSheets m_sheets;
  PendingErrorState m_pending;
  LauncherBoxes m_boxes{m_pending};
  FakePeerSender m_peers;
  PlatformWindowMessenger m_messenger;
  PeerLinkState m_links;
  FakePeerCheck m_senders;
  suite::Mailbox m_mailbox;
  platform::ManualClock m_clock{50000};
  FakeWorker m_worker;
  int m_workersCreated = 0;
  int m_workersDestroyed = 0;
  std::function<bool()> m_workerFinished = [] { return true; };
  std::unique_ptr<platform::ScriptedDialogs> m_script;
  std::unique_ptr<platform::ScopedDialogPresenter> m_presenter;
  LauncherProcedure m_procedure{{*page.window, m_boxes, page.context, m_peers, m_messenger, m_links,
                                 m_senders, m_mailbox, m_pending, m_clock, m_clock,
                                 [this](platform::WindowHandle) {
                                   ++m_workersCreated;
                                   SetWorkerControl(&m_worker);
                                 },
                                 [this] {
                                   ++m_workersDestroyed;
                                   SetWorkerControl(nullptr);
                                 },
                                 [this] { return m_workerFinished(); }, nullptr, nullptr}};
  platform::WindowHandle m_window = platform::NULL_WINDOW;
};

// The window made, a client registered and an updater window known, with objects of every kind
// the private messages carry that live in this process but that none of its threads sends.
class StrangerMessagesTest : public LauncherProcedureTest {
 protected:
  void SetUp() override {
    LauncherProcedureTest::SetUp();
    Create();
    Deliver(CLIENT_LINK_REGISTER, ClientRegisterRecord{CLIENT}.Encode());
    m_worker.updaterWindow = UPDATER;
    m_request.m_errorCodes = {30415};
    m_calls = page.window->PendingCalls().size();
    m_navigations = page.browser.navigations.size();
    m_notices = m_peers.sent.size();
    m_charaCreation = page.context.BootValue(foundation::BOOT_KEY_STARTUP_CHARA_CREATION);
  }

  // Every private message of the launcher window with the object its wParam points at, if any.
  std::vector<std::pair<uint32_t, const void*>> Messages() const {
    return {
        {WM_LAUNCHER_WAIT_PLAY, nullptr},
        {WM_LAUNCHER_SHOW_START_PAGE, nullptr},
        {WM_LAUNCHER_START_DOWNLOAD, &m_text},
        {WM_LAUNCHER_DOWNLOAD_PROGRESS, &m_text},
        {WM_LAUNCHER_START_INSTALL_INFO, &m_text},
        {WM_LAUNCHER_INSTALL_PROGRESS, &m_text},
        {WM_LAUNCHER_INSTALL_SAMPLE, &m_sample},
        {WM_LAUNCHER_START_FILE_CHECK, &m_text},
        {WM_LAUNCHER_FILE_CHECK_PROGRESS, &m_text},
        {WM_LAUNCHER_FILE_CHECK_FINISHED, &m_text},
        {WM_LAUNCHER_MESSAGE_BOX, &m_box},
        {WM_LAUNCHER_RETURN_TO_START, nullptr},
        {WM_LAUNCHER_SET_UPDATER_WINDOW, nullptr},
        {WM_LAUNCHER_GAME_NOTICE_A, &m_download},
        {WM_LAUNCHER_GAME_NOTICE_A_PROGRESS, &m_download},
        {WM_LAUNCHER_GAME_NOTICE_B, &m_install},
        {WM_LAUNCHER_GAME_NOTICE_B_PROGRESS, &m_install},
        {WM_LAUNCHER_UPDATER_FAILED, nullptr},
        {WM_LAUNCHER_UPDATER_ERROR, nullptr},
        {WM_LAUNCHER_MESSAGE_BOX_REQUEST, &m_request},
        {WM_LAUNCHER_ERROR_BOX_REQUEST, &m_request},
        {WM_LAUNCHER_EXIT, nullptr},
    };
  }

  // The window is still there and nothing reached the worker, the page, the client or a box.
  void ExpectNothingChanged() {
    EXPECT_TRUE(platform::IsWindow(m_window));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(page.window->PendingCalls().size(), m_calls);
    EXPECT_EQ(page.browser.navigations.size(), m_navigations);
    EXPECT_EQ(m_peers.sent.size(), m_notices);
    EXPECT_EQ(m_worker.updaterWindow, UPDATER);
    EXPECT_TRUE(m_worker.samples.empty());
    EXPECT_EQ(m_worker.stopSignals, 0);
    EXPECT_EQ(m_worker.exitRequests, 0);
    EXPECT_EQ(page.context.BootValue(foundation::BOOT_KEY_STARTUP_CHARA_CREATION), m_charaCreation);
    EXPECT_TRUE(m_pending.Codes().empty());
    EXPECT_EQ(m_box.result, 1);
    EXPECT_EQ(m_request.m_result, 1);
    EXPECT_FALSE(IsClosing());
  }

  const std::u16string m_text = u"{a:1}";
  InstallSample m_sample{5, 10};
  PageMessageBox m_box{u"Forged", platform::NULL_WINDOW, platform::MB_OK, 1};
  GameNoticeA m_download;
  GameNoticeB m_install;
  suite::MessageBoxRequest m_request{
      108, 413, nullptr, nullptr, platform::NULL_WINDOW, platform::MB_YESNO};
  size_t m_calls = 0;
  size_t m_navigations = 0;
  size_t m_notices = 0;
  uint32_t m_charaCreation = 0;
};

}  // namespace orvyn::launcher::testing
