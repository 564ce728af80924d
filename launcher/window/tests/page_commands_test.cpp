// The page's commands and what each one does.
#include <gtest/gtest.h>

#include <optional>

#include "launcher/core/launcher_messages.h"
#include "launcher/core/peer_link_state.h"
#include "launcher/window/page_message_box.h"
#include "launcher/window/tests/window_fakes.h"
#include "platform/fs/faulty_file_system.h"
#include "suite/timeline/timeline.h"
#include "testsupport/scoped_env.h"
#include "testsupport/utf8_path.h"

namespace orvyn::launcher {
namespace {

using testing::FakeWorker;
using testing::ScopedWorker;
using testing::WindowFixture;

// The tests send a command as the page would, with the number of the last call the browser had
// begun, and then look at what it changed. DispatchPageCommand splits the text and acts on the
// worker, the stored boot values, the queue of calls, the browser, the messenger or the started
// programs, and each of these is a fake or a scratch file that keeps a record. An answer to a
// question counts only if the page was shown that question first, so such tests queue it and let
// it leave before they send the answer.
class PageCommandsTest : public ::testing::Test, public WindowFixture {
 protected:
  void SetUp() override { SetClosing(false); }
  // The page sends the command after every call it was given.
  void Run(const std::u16string& text) { window->DispatchPageCommand(text, browser.lastCall); }
  uint32_t Boot(foundation::BootConfigKey key) { return context.BootValue(key); }
  // The newest waiting call, or an empty text when none waits.
  std::u16string LastCall() {
    const auto calls = window->PendingCalls();
    return calls.empty() ? u"" : calls.back().m_text;
  }
  // The scratch folder begins without this file, so its presence means that something was saved
  // since the test began. It cannot tell one save from several.
  bool Saved() {
    return std::filesystem::exists(testsupport::Utf8Path(scratch.Path() + "/ORVYN_BOOT.cfg"));
  }
  // The page gives its permission and is shown every call waiting.
  void ShowQueuedCalls() {
    // Needed before the loop, as no call leaves without it. The steps of 3000 ms outlast the
    // pauses of the calls, and the limit of ten keeps a stuck queue from hanging the test.
    Run(u"permissionFromApp,1");
    for (int i = 0; i < 10 && !window->PendingCalls().empty(); ++i) {
      clock.AdvanceMs(3000);
      window->SendQueuedPageCalls();
    }
  }

  FakeWorker worker;
  // Declared after the worker and so destroyed before it: the registration ends while the worker
  // still exists.
  ScopedWorker scopedWorker{worker};
};

// Starting the game and checking the files are requests for a worker state and are recorded in
// order. The stops and the character creation are direct calls and add nothing to that list.
TEST_F(PageCommandsTest, WorkerCommandsReachTheWorker) {
  Run(u"startPlay");
  Run(u"fileCheck");
  EXPECT_EQ(worker.requested,
            (std::vector<LauncherWorkerState>{WORKER_START_GAME, WORKER_FILE_CHECK}));
  Run(u"stopDownload");
  Run(u"stopInstall");
  Run(u"stopFileCheck");
  Run(u"startCharaCreation");
  // One entry means one call, and its value is the argument the worker was given.
  EXPECT_EQ(worker.stopDownloads, (std::vector<bool>{true}));
  EXPECT_EQ(worker.stopInstalls, (std::vector<bool>{true}));
  EXPECT_EQ(worker.fileCheckStops, 1);
  EXPECT_EQ(worker.characterCreations, 1);
}

TEST_F(PageCommandsTest, CommandsThatChangeNothingAndUnknownOnesChangeNothing) {
  // Command names must match in case too, so "StartPlay" and "startplay" are both unknown. The
  // last text consists of separators only and yields no command at all.
  for (const char16_t* text : {u"dialogEnd,1", u"fileCheckStart", u"flieCheckEnd", u"", u"unknown",
                               u"StartPlay", u"startplay", u" ,,"}) {
    Run(text);
  }
  // The checks cover the different ways a command can act: the worker, the queue, the browser, the
  // messages and the file.
  EXPECT_TRUE(worker.requested.empty());
  EXPECT_TRUE(window->PendingCalls().empty());
  EXPECT_TRUE(browser.navigations.empty());
  EXPECT_TRUE(messenger.sent.empty());
  EXPECT_FALSE(Saved());
}

// Each case looks only at the newest call, so the answers of earlier cases may stay queued. The
// commands are of different kinds, which puts each answer at the back.
TEST_F(PageCommandsTest, PageRequestsQueueTheirAnswers) {
  struct Case {
    const char16_t* command;
    const char16_t* callStart;
  };
  const Case cases[] = {
      {u"requestConfig", u"fromAppConfig( {lang:"},
      {u"requestLoginUrl", u"fromAppLoginUrl( 'https://"},
      {u"requestResumeInfo", u"fromAppResumeInfo( {state:0,ID:9} )"},
      {u"softkey,3", u"fromAppSoftkey( {state:3,ID:11} )"},
      {u"svcrmd", u"fromAppSvcRmd( {region:"},
  };
  for (const Case& c : cases) {
    Run(c.command);
    EXPECT_EQ(LastCall().rfind(c.callStart, 0), 0u) << std::string(c.command, c.command + 3);
  }
}

TEST_F(PageCommandsTest, NavigationCommandsLoadTheStartPageWithTheirResumeState) {
  // Begins with a state other than the start, so that "returntotop" can be seen to keep it while
  // the commands after it set their own.
  window->NavigateToPage(PAGE_BLANK, RESUME_INSTALL);
  struct Case {
    const char16_t* command;
    uint32_t resumeState;
  };
  const Case cases[] = {
      {u"returntotop", RESUME_INSTALL},
      {u"reset", RESUME_START},
      {u"rmdend", RESUME_START},
      {u"eulaExOk,1", RESUME_AFTER_EXPANSION_AGREEMENT},
  };
  for (const Case& c : cases) {
    // The licence answer loads a page only when it answers a question that was shown, so the
    // question is asked and sent before the command.
    if (std::u16string_view(c.command).rfind(u"eulaExOk", 0) == 0) {
      window->SendExpansionAgreement();  // what it answers, shown by the page now shown
      ShowQueuedCalls();
    }
    const size_t before = browser.navigations.size();
    Run(c.command);
    ASSERT_EQ(browser.navigations.size(), before + 1);
    EXPECT_EQ(browser.navigations.back().find(u"/version_4_0_win/index.html?rc_lang="), 22u);
    EXPECT_EQ(window->ResumeState(), c.resumeState);
  }
  // Set to 1 first, so that the 0 afterwards can only come from the command. The resume state
  // likewise has to change from the one the licence answer left.
  context.SetBootValue(foundation::BOOT_KEY_STARTUP_COMPLETED, 1);
  Run(u"restartup");
  EXPECT_EQ(Boot(foundation::BOOT_KEY_STARTUP_COMPLETED), 0u);
  EXPECT_EQ(window->ResumeState(), static_cast<uint32_t>(RESUME_START));
}

TEST_F(PageCommandsTest, ConfigChangesLanguageAndRegionAndSavesOnlyItsOwnKeys) {
  // Spaces and equals signs separate names and values just as commas do.
  Run(u"config lang=fr region=3");
  EXPECT_EQ(Boot(foundation::BOOT_KEY_LANGUAGE), 3u);
  EXPECT_EQ(Boot(foundation::BOOT_KEY_REGION), 3u);
  EXPECT_FALSE(Saved());  // saved with the rest at the end
  // A language that is not known is stored as 1; the 3 set before does not survive.
  Run(u"config,lang,xx");
  EXPECT_EQ(Boot(foundation::BOOT_KEY_LANGUAGE), 1u);
  // The keys after the language do not disturb it: "ja" is stored as 0.
  Run(u"config,lang,ja,okbutton,1,torrent,0");
  EXPECT_EQ(Boot(foundation::BOOT_KEY_LANGUAGE), 0u);
  // This key belongs to the launcher and not to the page's own settings, so the file is written at
  // once.
  Run(u"config,dx11enabled,0");
  EXPECT_EQ(Boot(foundation::BOOT_KEY_DX11_ENABLED), 0u);
  EXPECT_TRUE(Saved());
  Run(u"config,skip_confirm_expansion_install_dialog_id,5");
  EXPECT_EQ(Boot(foundation::BOOT_KEY_SKIP_CONFIRM_EXPANSION_INSTALL_DIALOG_ID), 5u);
}

TEST_F(PageCommandsTest, AConfigCommandRewritesTheFileOnceHoweverManyKeysItNames) {
  // Used here only to count the file operations. It stands in for the normal file system until the
  // end of the test.
  platform::fs::FaultyFileSystem files;
  const platform::fs::ScopedFileSystem scope(files);
  std::u16string many = u"config";
  // 63 pairs, which alternate between two keys that are both saved at once. Saving per key would
  // rewrite the file 63 times.
  for (int i = 0; i < 63; ++i)
    many += i % 2 ? u",dx11enabled,1" : u",skip_confirm_expansion_install_dialog_id,7";
  const struct {
    std::u16string command;
    int saves;
  } cases[] = {
      {u"config,dx11enabled,1", 1},
      {many, 1},
      {u"config,dx11enabled,0,lang,fr,skip_confirm_expansion_install_dialog_id,2,region,3", 1},
      // The page's own settings are saved with the rest at the end.
      {u"config,lang,de,region,1,okbutton,1,torrent,0", 0},
  };
  for (const auto& c : cases) {
    // The counter runs on through the cases, so each one is measured by the difference. A rename
    // onto the configuration's name marks one finished rewrite.
    const int before = files.CallCount(platform::fs::FsOp::Rename, "ORVYN_BOOT.cfg");
    Run(c.command);
    EXPECT_EQ(files.CallCount(platform::fs::FsOp::Rename, "ORVYN_BOOT.cfg") - before, c.saves)
        << std::string(c.command.begin(), c.command.begin() + 40);
  }
  // What was saved is every key's last value.
  LauncherContext reread;
  // A second context reads the same file, so the values below come from the disk and not from the
  // memory of the first.
  reread.Paths().bootConfigPath = context.Paths().bootConfigPath;
  ASSERT_EQ(reread.LoadBootConfig(), foundation::CONFIG_RESULT_OK);
  EXPECT_EQ(reread.BootValue(foundation::BOOT_KEY_DX11_ENABLED), 0u);
  EXPECT_EQ(reread.BootValue(foundation::BOOT_KEY_SKIP_CONFIRM_EXPANSION_INSTALL_DIALOG_ID), 2u);
  // The third command's save wrote the language it had set, "fr", along with the other keys. The
  // "de" of the last command is in memory only, so the file still says 3.
  EXPECT_EQ(reread.BootValue(foundation::BOOT_KEY_LANGUAGE), 3u);
}

TEST_F(PageCommandsTest, TheTermsSetTheirBitsAndSave) {
  // Bits 0 and 3, expansions 1 and 4. No sign-in has asked about a licence, so agreeing to the
  // terms covers both of them.
  environment.installedMask = 0b1001;
  Run(u"eulaOk");
  EXPECT_EQ(Boot(foundation::BOOT_KEY_EULA_AGREEMENT), 1u);
  EXPECT_EQ(Boot(foundation::BOOT_KEY_EULA_AGREEMENT_NT), 1u);
  EXPECT_EQ(Boot(foundation::BOOT_KEY_EULA_AGREEMENT_EX_BIT_ARRAY32), 0b1001u);
  EXPECT_TRUE(Saved());
}

// The steps of a case: a page command, sent after every call the page was given; "ask" for the
// worker asking the licence question and the page being shown it; "queue" for the question asked
// but not yet shown (the page has not given its permission), "show" for the page giving it and
// seeing what waits; "new page" for a new document in the browser; "late:" before a command the
// page sent before the last call began, heard after it.
TEST(PageCommandsLicences, AnExpansionsLicenceIsRecordedOnlyAsTheAnswerToTheQuestionListingIt) {
  // Entitled up to expansion 2 and with licences asked for, so the question lists 1 and 2.
  const char16_t* const SIGN_IN = u"login,auth,ok,0,S,maxex,2,product,1";
  const struct Case {
    const char* name;
    std::vector<std::u16string> steps;
    uint32_t bits;         // EulaAgreementExBitArray32 after the steps
    bool open;             // the question is still waited for
    const char* timeline;  // the details of the one answer recorded; null: none
  } cases[] = {
      {"accepted", {SIGN_IN, u"ask", u"eulaExOk,1"}, 0b01, false, "accepted=1 declined=2"},
      {"all accepted",
       {SIGN_IN, u"ask", u"eulaExOk,2,1"},
       0b11,
       false,
       "accepted=1,2 declined=none"},
      {"declined", {SIGN_IN, u"ask", u"eulaExOk"}, 0b00, false, "accepted=none declined=1,2"},
      {"before the question", {SIGN_IN, u"eulaExOk,1,2", u"ask"}, 0b00, true, nullptr},
      {"before the sign-in", {u"eulaExOk,1,2", SIGN_IN}, 0b00, false, nullptr},
      {"queued, not yet shown", {SIGN_IN, u"queue", u"eulaExOk,1,2"}, 0b00, true, nullptr},
      {"queued, then shown and declined",
       {SIGN_IN, u"queue", u"eulaExOk,1,2", u"show", u"eulaExOk"},
       0b00,
       false,
       "accepted=none declined=1,2"},
      {"a second answer",
       {SIGN_IN, u"ask", u"eulaExOk", u"eulaExOk,1,2"},
       0b00,
       false,
       "accepted=none declined=1,2"},
      // 33 shares expansion 1's bit; 3 is beyond the entitlement.
      {"numbers never asked",
       {SIGN_IN, u"ask", u"eulaExOk,33,3,0,-1,256,x"},
       0b00,
       false,
       "accepted=none declined=1,2"},
      {"a new page before it is shown the question again",
       {SIGN_IN, u"ask", u"requestResumeInfo", u"eulaExOk,1,2"},
       0b00,
       true,
       nullptr},
      {"asked again on a new page",
       {SIGN_IN, u"ask", u"requestResumeInfo", u"show", u"eulaExOk,2"},
       0b10,
       false,
       "accepted=2 declined=1"},
      {"sent before the question, heard after it",
       {SIGN_IN, u"ask", u"late:eulaExOk,1,2"},
       0b00,
       true,
       nullptr},
      {"sent after the question and another call",
       {SIGN_IN, u"ask", u"requestConfig", u"show", u"eulaExOk,1"},
       0b01,
       false,
       "accepted=1 declined=2"},
      {"a new document that was not asked",
       {SIGN_IN, u"ask", u"new page", u"eulaExOk,1,2"},
       0b00,
       true,
       nullptr},
      {"a new document, asked at its load",
       {SIGN_IN, u"ask", u"new page", u"requestResumeInfo", u"show", u"eulaExOk,1"},
       0b01,
       false,
       "accepted=1 declined=2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // These cases have no shared fixture to clear the flag for them.
    SetClosing(false);
    // A new window for each case, since open questions, agreed bits and call numbers would
    // otherwise carry over.
    WindowFixture fixture;
    const std::string timeline = fixture.scratch.Path() + "/timeline.txt";
    // Makes the program record its timeline in the scratch folder for this case. It is declared
    // after the fixture, so the variable is reset before the folder's owner goes.
    const testsupport::ScopedEnv recorded(suite::TIMELINE_VARIABLE, timeline);
    FakeWorker worker;
    const ScopedWorker scoped(worker);
    // Gives the permission and lets the waiting calls leave, after which the page counts as having
    // seen them.
    const auto show = [&] {
      fixture.window->DispatchPageCommand(u"permissionFromApp,1");
      for (int i = 0; i < 10 && !fixture.window->PendingCalls().empty(); ++i) {
        fixture.clock.AdvanceMs(3000);
        fixture.window->SendQueuedPageCalls();
      }
    };
    const std::u16string late = u"late:";
    for (const std::u16string& step : c.steps) {
      // "ask" passes through this condition and the next, while "queue" stops here and "show"
      // begins at the next. The split lets a case send an answer between the two.
      if (step == u"ask" || step == u"queue")
        fixture.window->SendExpansionAgreement();
      if (step == u"ask" || step == u"show")
        show();
      if (step == u"new page")
        fixture.window->OnNewDocument();
      else if (step.rfind(late, 0) == 0)
        fixture.window->DispatchPageCommand(step.substr(late.size()), fixture.browser.lastCall - 1);
      else if (step != u"ask" && step != u"queue" && step != u"show")
        fixture.window->DispatchPageCommand(step, fixture.browser.lastCall);
    }
    EXPECT_EQ(fixture.context.BootValue(foundation::BOOT_KEY_EULA_AGREEMENT_EX_BIT_ARRAY32),
              c.bits);
    EXPECT_EQ(fixture.window->OpenQuestion() == QUESTION_EXPANSIONS, c.open);
    // Expansion n has bit n - 1, so bits of 0b10 mean that 2 is accepted and 1 is not.
    for (const int32_t n : {1, 2})
      EXPECT_EQ(fixture.window->IsExpansionLicenceAccepted(n), (c.bits & (1u << (n - 1))) != 0)
          << n;
    // The whole list is compared, so an answer that was ignored must leave no entry and a second
    // answer must not add one.
    std::vector<std::string> answers;
    for (const auto& event : suite::ReadTimeline(timeline)) {
      if (event.event == "licences-answered")
        answers.push_back(event.details);
    }
    EXPECT_EQ(answers,
              c.timeline ? std::vector<std::string>{c.timeline} : std::vector<std::string>{});
  }
}

TEST_F(PageCommandsTest, TheTermsLeaveALicenceTheSignInAsksForToItsOwnAnswer) {
  // Expansions 1 and 3 are installed; the account is entitled to 1 and 2.
  environment.installedMask = 0b101;
  Run(u"login,auth,ok,0,S,maxex,2,product,1");
  // The list follows the entitlement and not what is installed: 2 is in it though missing on the
  // disk, and 3 is not though it is there.
  ASSERT_EQ(window->NotAgreedExpansions(), "1,2");
  window->SendExpansionAgreement();
  ShowQueuedCalls();
  Run(u"eulaOk");
  // The terms would agree to the installed expansions, 0b101. Expansion 1 has a question of its
  // own open, so its bit is left out and 0b100 remains.
  EXPECT_EQ(Boot(foundation::BOOT_KEY_EULA_AGREEMENT_EX_BIT_ARRAY32), 0b100u);
  EXPECT_FALSE(window->IsExpansionLicenceAccepted(1));
  EXPECT_FALSE(window->IsExpansionLicenceAccepted(2));
  // Only the licence's own answer agrees to it; one left out is declined.
  Run(u"eulaExOk,2");
  // Accepting 2 adds 0b010 to the 0b100 of the terms. Expansion 1 was in the question but not in
  // the answer, so its bit stays clear.
  EXPECT_EQ(Boot(foundation::BOOT_KEY_EULA_AGREEMENT_EX_BIT_ARRAY32), 0b110u);
  // True although 1 was declined: it tells that no question is left to wait for, not that each
  // licence was accepted. The check by number tells them apart.
  EXPECT_TRUE(window->AreExpansionsAgreed());
  EXPECT_FALSE(window->IsExpansionLicenceAccepted(1));
  EXPECT_TRUE(window->IsExpansionLicenceAccepted(2));
  // Neither the game nor an expansion the sign-in did not ask about waits for a licence.
  EXPECT_TRUE(window->IsExpansionLicenceAccepted(0));
  EXPECT_TRUE(window->IsExpansionLicenceAccepted(3));
}

TEST_F(PageCommandsTest, EverySignInListsExactlyTheLicencesStillOpen) {
  const struct {
    const char16_t* login;
    uint32_t agreedBefore;
    const char* list;
  } steps[] = {
      {u"login,auth,ok,0,S,maxex,2,product,1", 0b00, "1,2"},
      // Signed in again before answering: the same list, not one that runs on from the last.
      {u"login,auth,ok,0,S,maxex,2,product,1", 0b00, "1,2"},
      // Agreed meanwhile: nothing is asked, and nothing is waited for.
      {u"login,auth,ok,0,S,maxex,2,product,1", 0b11, ""},
      {u"login,auth,ok,0,S,maxex,2,product,1", 0b01, "2"},
      // An account whose licences are not asked for leaves none open.
      {u"login,auth,ok,0,S,maxex,2,product,0", 0b00, ""},
  };
  for (const auto& step : steps) {
    // Written straight into the stored values before the sign-in, as if the licences had been
    // agreed to or taken back between two sign-ins.
    context.SetBootValue(foundation::BOOT_KEY_EULA_AGREEMENT_EX_BIT_ARRAY32, step.agreedBefore);
    Run(step.login);
    EXPECT_EQ(window->NotAgreedExpansions(), step.list) << step.agreedBefore;
    // Must be true exactly when the list is empty. A list of "2", with 0b01 agreed before, still
    // leaves something to wait for.
    EXPECT_EQ(window->AreExpansionsAgreed(), std::string(step.list).empty()) << step.agreedBefore;
  }
}

TEST_F(PageCommandsTest, ALoginRecordsTheSessionItsValuesAndStartsTheCheck) {
  context.SetBootValue(foundation::BOOT_KEY_EULA_AGREEMENT_EX_BIT_ARRAY32, 0b010);
  // After the outcome and the session come names with their values, but "startup" stands alone. If
  // it took the next word as its value, "terms" would be lost and the pairs after it would shift.
  Run(u"login,auth,ok,0,S3SS10N,maxex,3,product,1,startup,terms,1,region,3,playable,0,sid,S1D");
  // The login carries two session texts. The one after the 0 goes to the window and the
  // environment, the one after "sid" to the worker, and they must not be exchanged.
  EXPECT_EQ(window->SessionId(), "S3SS10N");
  EXPECT_EQ(environment.patchSessionId, "S3SS10N");
  EXPECT_EQ(worker.sessionId, u"S1D");
  EXPECT_EQ(window->MaxExpansion(), 3);
  EXPECT_EQ(worker.maxExpansion, 3);
  EXPECT_EQ(window->Product(), 1u);
  EXPECT_EQ(worker.product, 1u);
  EXPECT_EQ(worker.region, 3);
  EXPECT_EQ(Boot(foundation::BOOT_KEY_REGION), 3u);
  EXPECT_TRUE(worker.startup);
  EXPECT_TRUE(window->IsTermsAgreed());
  EXPECT_FALSE(window->IsPlayable());
  EXPECT_EQ(Boot(foundation::BOOT_KEY_STARTUP_COMPLETED), 1u);
  // The state is stored by the one navigation the login causes, so the new page begins at the
  // version check.
  EXPECT_EQ(window->ResumeState(), static_cast<uint32_t>(RESUME_VERSION_CHECK));
  ASSERT_EQ(browser.navigations.size(), 1u);
  // Expansion 2 is agreed already: 1 and 3 are not.
  EXPECT_EQ(window->NotAgreedExpansions(), "1,3");
  EXPECT_FALSE(window->AreExpansionsAgreed());
  EXPECT_EQ(worker.requested, (std::vector<LauncherWorkerState>{WORKER_CHECK_AND_PATCH}));
}

// With "err" in the place of the 0, what follows is one text, commas included. The names in it are
// not read, so expansion and product keep their 0.
TEST_F(PageCommandsTest, AnErrorTextSwallowsTheRestOfTheLogin) {
  Run(u"login,auth,ok,err,S3SS10N,maxex,3,product,1");
  EXPECT_EQ(window->SessionId(), "S3SS10N,maxex,3,product,1");
  EXPECT_EQ(window->MaxExpansion(), 0);
  EXPECT_EQ(window->Product(), 0u);
}

TEST_F(PageCommandsTest, ALoginWithoutAnOutcomeOnlyMarksTheStart) {
  Run(u"login,,ok");  // the empty token is skipped: "ok" is token 1
  // Without an outcome the worker is not asked for anything, yet the start is marked as completed.
  EXPECT_TRUE(worker.requested.empty());
  EXPECT_EQ(Boot(foundation::BOOT_KEY_STARTUP_COMPLETED), 1u);
  // 999 is more than the highest value kept, so it is stored as 255.
  Run(u"login,auth,ok,0,S,maxex,999");
  EXPECT_EQ(window->MaxExpansion(), 255);
}

TEST_F(PageCommandsTest, AFailedLoginShowsItsMessageAndReturnsToTheStart) {
  std::u16string shown;
  messenger.onSend = [&](const testing::FakeMessenger::Message& m) -> platform::LResult {
    // The box is read inside the handler, while the message that carries its address is being
    // sent.
    if (m.message == WM_LAUNCHER_MESSAGE_BOX)
      shown = reinterpret_cast<const PageMessageBox*>(m.wParam)->text;
    return 0;
  };
  // The commas of the message stay in it, because the text after "err" is taken as a whole.
  Run(u"login,x,ng,err,Sign-in failed, try later");
  EXPECT_EQ(shown, u"Sign-in failed, try later");
  // Exactly two messages: the box comes first, so the user has read it when the return to the
  // start is asked for.
  ASSERT_EQ(messenger.sent.size(), 2u);
  EXPECT_EQ(messenger.sent[0].message, WM_LAUNCHER_MESSAGE_BOX);
  EXPECT_EQ(messenger.sent[1].message, WM_LAUNCHER_RETURN_TO_START);
  EXPECT_TRUE(worker.requested.empty());
}

TEST_F(PageCommandsTest, TheLoginsAgreementKinds) {
  // A state other than the start, to show that "svcagr" leaves it alone while "addex" replaces it.
  window->NavigateToPage(PAGE_BLANK, RESUME_INSTALL);
  Run(u"login,svcagr");
  EXPECT_TRUE(window->IsTermsAgreed());
  EXPECT_EQ(window->ResumeState(), static_cast<uint32_t>(RESUME_INSTALL));
  Run(u"login,addex");
  EXPECT_EQ(window->ResumeState(), static_cast<uint32_t>(RESUME_AFTER_EXPANSION_AGREEMENT));
  // The command itself names no expansion; the number stored is the highest one installed.
  environment.highestInstalled = 4;
  Run(u"login,exregskip");
  EXPECT_EQ(Boot(foundation::BOOT_KEY_EX_PACK_NOT_SHOW_AGAIN), 4u);
  // The blank page at the beginning and one page for each of the three commands.
  EXPECT_EQ(browser.navigations.size(), 4u);
}

TEST_F(PageCommandsTest, FlagsAndAcknowledgements) {
  Run(u"permissionFromApp,1");
  EXPECT_TRUE(window->HasPagePermission());
  Run(u"permissionFromApp,0");
  EXPECT_FALSE(window->HasPagePermission());
  Run(u"received,9");
  EXPECT_EQ(window->ReceivedCallId(), 9u);
  // The acknowledgement of id 9 has two effects: it is the last id received, and it confirms the
  // resume state.
  EXPECT_TRUE(window->IsResumeAcknowledged());
  Run(u"warnend");
  EXPECT_TRUE(window->IsWarningEnded());
  Run(u"configReset");
  EXPECT_EQ(Boot(foundation::BOOT_KEY_CONFIG_RESET), 1u);
}

// The tools are started as programs of their own (at normal priority on Windows), never through
// the shell, with their quoted path alone as the command line.
TEST_F(PageCommandsTest, ToolsStartWithTheirPathAloneAndLinksOpenOnlyOnTheWeb) {
  Run(u"systemInfo");
  Run(u"configTransport");
  // The folder has a space in its name, so without the quotes the path would be split into two
  // arguments.
  EXPECT_EQ(processes.commandLines,
            (std::vector<std::string>{"\"/opt/halcyon game/boot/orvynsysinfo64.exe\"",
                                      "\"/opt/halcyon game/boot/orvynconfig64.exe\""}));
  EXPECT_TRUE(processes.shellStarts.empty());
  EXPECT_TRUE(Saved());

  // Only web addresses are opened. Other schemes, a bare path and a command without an address
  // start nothing.
  for (const char16_t* refused : {u"link,file:///etc/passwd", u"link,javascript:alert(1)",
                                  u"link,/usr/bin/xterm", u"link,ftp://x/", u"link"}) {
    Run(refused);
  }
  EXPECT_TRUE(processes.shellStarts.empty());
  // The address ends at the first space, so "now" is dropped. The equals signs in it do not
  // separate here as they do in a config command.
  Run(u"link,https://www.halcyon.invalid/news?id=3&x=y now");
  ASSERT_EQ(processes.shellStarts.size(), 1u);
  EXPECT_EQ(processes.shellStarts[0].file, "https://www.halcyon.invalid/news?id=3&x=y");
}

TEST_F(PageCommandsTest, RequestExitEndsTheProcessAtOnceWithoutSaving) {
  Run(u"requestExit");
  // The fake environment only notes the exit code, so the test can go on and see that no file was
  // written.
  EXPECT_EQ(environment.exitCodes, (std::vector<int>{0}));
  EXPECT_FALSE(Saved());
}

TEST_F(PageCommandsTest, NothingRunsWhileTheLauncherCloses) {
  SetClosing(true);
  // Goes in through OnPageCommand, which drops the command while the launcher closes. The same
  // command is sent again once the flag is clear, to show that the flag alone had stopped it.
  window->OnPageCommand(u"startPlay", 0);
  SetClosing(false);
  EXPECT_TRUE(worker.requested.empty());
  window->OnPageCommand(u"startPlay", 0);
  EXPECT_EQ(worker.requested.size(), 1u);
}

TEST(PageCommandsSteam, TheAccountPageOpensInItsSteamForm) {
  // Whether the launcher was started from Steam is read while the window is made. The optional
  // lets the window be made inside the block where the variable is set and be used after it.
  std::optional<WindowFixture> made;
  {
    const testsupport::ScopedEnv launchedFrom("IS_ORVYN_LAUNCH_FROM_STEAM", "1");
    made.emplace();
  }
  WindowFixture& fixture = *made;
  ASSERT_TRUE(fixture.window->IsSteam());
  const auto publisher = suite::PublisherAddresses::FromText("127.0.0.1:4443");
  const std::string page = publisher.AccountManagementPage();
  // The full address and the short link both have to open the Steam form, so neither may reach the
  // shell as it was sent.
  fixture.window->DispatchPageCommand(u"link," + testing::U16(page));
  fixture.window->DispatchPageCommand(u"link," + testing::U16(publisher.AccountShortLink()));
  ASSERT_EQ(fixture.processes.shellStarts.size(), 2u);
  EXPECT_EQ(fixture.processes.shellStarts[0].file, publisher.AccountManagementPageForSteam());
  EXPECT_EQ(fixture.processes.shellStarts[1].file, publisher.AccountManagementPageForSteam());
}

}  // namespace
}  // namespace orvyn::launcher
