// The launcher's boxes: texts from the sheets, the error boxes over the pending and the thread's
// codes with the detail or the updater's text, and the diversion to the character-creation client.
#include <gtest/gtest.h>

#include "foundation/errors/error_code_stack.h"
#include "launcher/boxes/launcher_boxes.h"
#include "launcher/core/launcher_sheets.h"
#include "platform/core/dialog_language.h"
#include "platform/dialogs/box_styles.h"
#include "platform/dialogs/scripted_dialogs.h"

namespace orvyn::launcher {
namespace {

namespace ecs = foundation::ErrorCodeStack;

// Records each box before answering, so a refused one (divert false) is recorded too. Tests set
// divert to choose whether the client takes the box.
class RecordingDiversion final : public ErrorBoxDiversion {
 public:
  bool DivertErrorBox(const std::u16string& text, const std::u16string& caption) override {
    texts.push_back(text);
    captions.push_back(caption);
    return divert;
  }
  bool divert = true;
  std::vector<std::u16string> texts;
  std::vector<std::u16string> captions;
};

// Gives each test its own pending state instead of the process-wide one. The error stack belongs
// to the thread and outlives a test, so it is cleared both before and after. m_pending is declared
// ahead of m_boxes because the boxes are built on a reference to it.
class LauncherBoxesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_sheets.Load(1);
    ecs::Clear();
    m_pending.ClearCodesAndUpdaterText();
    m_pending.TakeDetail();
  }
  void TearDown() override { ecs::Clear(); }

  LauncherSheets m_sheets;
  PendingErrorState m_pending;
  LauncherBoxes m_boxes{m_pending};
};

TEST_F(LauncherBoxesTest, AMessageBoxShowsTheSheetTextsAndGivesTheAnswer) {
  // The script answers the box with "no", which must come back as IDNO.
  platform::ScriptedDialogs script({"no"});
  const platform::ScopedDialogPresenter presenter(script);
  const int answer =
      m_boxes.ShowSheetMessageBox(410, 413, nullptr, nullptr, 77, platform::MB_YESNO);
  EXPECT_EQ(answer, platform::IDNO);
  const auto shown = script.Shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Exit HALCYON?");
  EXPECT_EQ(shown[0].caption, "ORVYN Launcher");
  EXPECT_EQ(shown[0].textId, 410);
  EXPECT_EQ(shown[0].captionId, 413);
  EXPECT_EQ(shown[0].style, platform::MB_YESNO);
}

// The stop and exit boxes' buttons speak the language their texts are in: the one the sheets were
// loaded in, then the one they were switched to.
TEST_F(LauncherBoxesTest, TheBoxesButtonsSpeakTheLanguageOfTheirTexts) {
  // The cases run in order on the same sheets, so each starts from the language the one before
  // left: the third switches back to English from French. Language 9 has no texts of its own here
  // and is expected to give English ones, with English buttons.
  const struct {
    bool switched;  // else loaded
    int language;
    const char* text;
    platform::DialogLanguage buttons;
  } cases[] = {{false, 2, "HALCYON beenden?", platform::DialogLanguage::German},
               {true, 3, "Quitter HALCYON ?", platform::DialogLanguage::French},
               {true, 1, "Exit HALCYON?", platform::DialogLanguage::English},
               {false, 3, "Quitter HALCYON ?", platform::DialogLanguage::French},
               {false, 9, "Exit HALCYON?", platform::DialogLanguage::English}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.switched)
      SetMessageLanguage(c.language);
    else
      m_sheets.Load(c.language);
    // A fresh script for each case keeps Shown() at one box, so index 0 is the box of this case.
    platform::ScriptedDialogs script({"yes"});
    const platform::ScopedDialogPresenter presenter(script);
    m_boxes.ShowSheetMessageBox(410, 413, nullptr, nullptr, 77, platform::MB_YESNO);
    ASSERT_EQ(script.Shown().size(), 1u);
    EXPECT_EQ(script.Shown()[0].text, c.text);
    EXPECT_EQ(platform::GetDialogLanguage(), c.buttons);
  }
  // The last case leaves the dialog language at English and TearDown does not touch it, so it is
  // put back here for the tests that follow.
  platform::SetDialogLanguage(platform::DialogLanguage::System);
}

TEST_F(LauncherBoxesTest, AnErrorBoxListsTheThreadsAndThePendingCodesThenTheDetailOnce) {
  platform::ScriptedDialogs script({});
  const platform::ScopedDialogPresenter presenter(script);
  // One code goes on the thread's stack and another to the pending list, so the text shows which
  // source is listed first.
  ecs::Push(30412);
  m_pending.AppendCodes({11004});
  m_pending.SetDetail("source,destination");
  m_boxes.ShowSheetErrorDetailBox(11004, 407, nullptr, nullptr, 0, platform::MB_OK);
  // The thread's codes are used up by the box; the detail too.
  EXPECT_TRUE(ecs::IsEmpty());
  EXPECT_EQ(m_pending.Detail(), "");
  // The second box then starts with no codes and no detail, so whatever of the first still
  // appeared in it would have been kept by the boxes themselves.
  m_pending.ClearCodesAndUpdaterText();
  m_boxes.ShowSheetErrorDetailBox(11004, 407, nullptr, nullptr, 0, platform::MB_OK);
  const auto shown = script.Shown();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].caption, "ORVYN Launcher Error");
  EXPECT_NE(shown[0].text.find("Unable to download patch files."), std::string::npos);
  EXPECT_NE(shown[0].text.find("[30412]"), std::string::npos) << shown[0].text;
  // The thread's code must stand ahead of the pending one.
  EXPECT_LT(shown[0].text.find("[30412]"), shown[0].text.find("[11004]"));
  // The last 19 characters are the line break and the 18 of the detail, which proves that the
  // detail ends the text on a line of its own.
  EXPECT_EQ(shown[0].text.substr(shown[0].text.size() - 19), "\nsource,destination");
  EXPECT_EQ(shown[1].text.find("source"), std::string::npos);
  EXPECT_EQ(shown[1].text.find("[30412]"), std::string::npos);
}

TEST_F(LauncherBoxesTest, TheUpdatersFailureIsShownAsTheUpdaterHadIt) {
  platform::ScriptedDialogs script({});
  const platform::ScopedDialogPresenter presenter(script);
  // The updater's codes in its own order, then the launcher's.
  for (int code : {20643, 20641, 11006})
    ecs::Push(code);
  m_pending.SetUpdaterErrorText("ex1.dat: checksum");
  m_boxes.ShowSheetErrorBox(11006, 413, nullptr, nullptr, 0, platform::MB_OK);
  const auto shown = script.Shown();
  ASSERT_EQ(shown.size(), 1u);
  // rfind with position 0 can match only at the start, so this asks that the sheet's text opens
  // the box.
  EXPECT_EQ(shown[0].text.rfind("A problem occurred while updating.", 0), 0u) << shown[0].text;
  // The line break and the 17 characters of the updater's text make 18.
  EXPECT_EQ(shown[0].text.substr(shown[0].text.size() - 18), "\nex1.dat: checksum");
}

TEST_F(LauncherBoxesTest, ErrorBoxesGoToTheClientInFrontAndMessageBoxesNever) {
  // The only scripted answer is for the message box further down; the diverted error box must
  // return IDOK without using it up.
  platform::ScriptedDialogs script({"yes"});
  const platform::ScopedDialogPresenter presenter(script);
  RecordingDiversion diversion;
  // The boxes keep the bare pointer, and this local goes before the fixture does, so no box may be
  // shown once the test body has ended.
  m_boxes.SetDiversion(&diversion);
  ecs::Push(30437);
  EXPECT_EQ(m_boxes.ShowSheetErrorDetailBox(11000, 413, nullptr, nullptr, 0, platform::MB_OK),
            platform::IDOK);
  EXPECT_TRUE(script.Shown().empty());
  ASSERT_EQ(diversion.texts.size(), 1u);
  EXPECT_EQ(diversion.captions[0], u"ORVYN Launcher");
  EXPECT_NE(diversion.texts[0].find(u"[30437]"), std::u16string::npos);
  EXPECT_EQ(m_boxes.ShowSheetMessageBox(108, 413, nullptr, nullptr, 0, platform::MB_YESNO),
            platform::IDYES);
  // Still one: the message box was never offered to the diversion.
  EXPECT_EQ(diversion.texts.size(), 1u);
  // A client that is not in front lets the box show.
  diversion.divert = false;
  m_boxes.ShowSheetErrorDetailBox(11000, 413, nullptr, nullptr, 0, platform::MB_OK);
  // The two are the message box and this last error box; the first error box went to the client
  // and never reached the presenter.
  EXPECT_EQ(script.Shown().size(), 2u);
}

}  // namespace
}  // namespace orvyn::launcher
