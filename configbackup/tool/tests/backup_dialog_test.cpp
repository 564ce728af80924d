// The dialog's flows as the player walks them: pickers, confirmations, the archive run under the
// wait cursor, the result boxes, and which outcomes close the tool.

#include "configbackup/tool/backup_dialog.h"

#include <gtest/gtest.h>

#include "configbackup/tool/tests/fake_seams.h"
#include "configbackup/tool/tool_strings.h"

namespace orvyn::configbackup {
namespace {

using testing::FakeDialogView;
using testing::ScriptedActions;

const std::string kPath = "/media/stick/ORVYNconf.fea";

// ScriptedActions is a base class, so the scripted seams and the actions exist before the view and
// the dialog are built, and outlive them.
class BackupDialogTest : public ::testing::Test, protected ScriptedActions {
 protected:
  void SetUp() override {
    // The language is set before OnInitDialog, which loads the texts in it. It is shared by the
    // tests, so TearDown puts English back after those that switch.
    sysinfo::SetUiLanguage(sysinfo::UI_LANG_ENGLISH);
    dialog.OnInitDialog();
  }
  void TearDown() override { sysinfo::SetUiLanguage(sysinfo::UI_LANG_ENGLISH); }

  FakeDialogView view;
  BackupDialog dialog{view, actions};
};

TEST_F(BackupDialogTest, StartsWithItsTextsAndTheCheckBoxChecked) {
  EXPECT_EQ(view.caption, u"HALCYON UI Backup Tool");
  EXPECT_EQ(view.items[IDC_BACKUP], u"Backup");
  EXPECT_EQ(view.items[IDC_RESTORE], u"Restore");
  EXPECT_EQ(view.items[IDCANCEL], u"Close");
  EXPECT_EQ(view.items[IDC_NO_OVERWRITE_OLDER], u"Do not overwrite older data.");
  // Only the first 17 characters are compared; the rest of this text may change without breaking
  // the test.
  EXPECT_EQ(view.items[IDC_INFO_TOP].substr(0, 17), u"Back up or restor");
  // The five items read above and two more that are only counted. Reading a missing id would add
  // it to the map, but its empty text would already have failed the comparison.
  EXPECT_EQ(view.items.size(), 7u);
  EXPECT_TRUE(view.checked[IDC_NO_OVERWRITE_OLDER]);
}

TEST_F(BackupDialogTest, ASuccessfulBackupReportsThePathAndClosesTheTool) {
  picker.answers = {kPath};
  boxes.confirmations = {true};
  EXPECT_TRUE(dialog.OnCommand(IDC_BACKUP));

  // ASSERT and not EXPECT, since the next lines index element 0 and must not run on an empty list.
  ASSERT_EQ(picker.calls.size(), 1u);
  EXPECT_EQ(picker.calls[0].mode, PickerMode::Save);
  EXPECT_EQ(picker.calls[0].owner, view.window);
  EXPECT_EQ(picker.calls[0].title, u"Select a folder to store your backup file.");
  ASSERT_EQ(archive.calls.size(), 1u);
  EXPECT_FALSE(archive.calls[0].restore);
  EXPECT_EQ(archive.calls[0].path, kPath);
  // The fake archive noted the cursor's depth during the call. A depth of 0 afterwards shows that
  // the Begin was matched by an End.
  EXPECT_TRUE(archive.calls[0].underWaitCursor);
  EXPECT_EQ(cursor.depth, 0);
  EXPECT_EQ(cursor.owner, view.window);
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_TRUE(boxes.shown[0].confirmation);
  EXPECT_EQ(boxes.shown[0].text, u"Back up settings?\nDirectory: /media/stick/ORVYNconf.fea");
  EXPECT_EQ(boxes.shown[0].ids.textId, 211);
  EXPECT_EQ(boxes.shown[0].ids.captionId, 221);
  EXPECT_FALSE(boxes.shown[1].confirmation);
  EXPECT_EQ(boxes.shown[1].text, u"Backup successful.\nDirectory: /media/stick/ORVYNconf.fea");
  EXPECT_EQ(boxes.shown[1].caption, u"HALCYON UI Backup Tool");
  // The dialog ends with the id of the pressed button as its result, and ends just once.
  EXPECT_EQ(view.endResults, std::vector<int32_t>{IDC_BACKUP});
}

TEST_F(BackupDialogTest, TheCheckBoxDecidesWhetherEveryCharacterIsOverwritten) {
  for (bool checked : {true, false}) {
    SCOPED_TRACE(checked);
    view.checked[IDC_NO_OVERWRITE_OLDER] = checked;
    picker.answers = {kPath};
    boxes.confirmations = {true};
    // One dialog serves both rounds, so the lists checked by size or as a whole are emptied. The
    // boxes pile up, which is why the check below takes the last one.
    archive.calls.clear();
    view.endResults.clear();
    dialog.OnCommand(IDC_RESTORE);
    ASSERT_EQ(archive.calls.size(), 1u);
    EXPECT_TRUE(archive.calls[0].restore);
    // The flag arrives inverted: a checked box means older data is kept, so checked true gives
    // overwriteAll false.
    EXPECT_EQ(archive.calls[0].overwriteAll, !checked);
    EXPECT_EQ(boxes.shown.back().text,
              u"Settings successfully restored.\nDirectory: /media/stick/ORVYNconf.fea");
    EXPECT_EQ(view.endResults, std::vector<int32_t>{IDC_RESTORE});
  }
  EXPECT_EQ(picker.calls.back().mode, PickerMode::Open);
  EXPECT_EQ(picker.calls.back().title,
            u"Please select the folder containing the saved settings you wish to restore.");
}

TEST_F(BackupDialogTest, ACancelAtThePickerOrTheConfirmationLeavesTheDialogOpen) {
  struct Case {
    const char* what;
    int32_t command;
    bool picked;
    // The confirmation itself counts: 0 when the picker was cancelled, 1 when the confirmation was
    // shown and refused.
    size_t boxesShown;
  } cases[] = {
      {"backup, picker", IDC_BACKUP, false, 0},
      {"backup, confirmation", IDC_BACKUP, true, 1},
      {"restore, picker", IDC_RESTORE, false, 0},
      {"restore, confirmation", IDC_RESTORE, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.shown.clear();
    picker.answers = {c.picked ? std::optional<std::string>(kPath) : std::nullopt};
    boxes.confirmations = {false};
    EXPECT_TRUE(dialog.OnCommand(c.command));
    EXPECT_EQ(boxes.shown.size(), c.boxesShown);
    EXPECT_TRUE(archive.calls.empty());
    // The test looks at shows because depth would be 0 again after a matched Begin and End.
    EXPECT_EQ(cursor.shows, 0);
    // Neither the archive calls nor the end results are cleared between cases, so a stray one also
    // fails the cases after it.
    EXPECT_TRUE(view.endResults.empty());
  }
}

TEST_F(BackupDialogTest, AFailureShowsTheCodesTextAndLeavesTheDialogOpen) {
  // The number in brackets in each text is the code the archive returned, so the player can report
  // it.
  struct Case {
    int32_t command;
    int code;
    std::u16string text;
    int32_t textId;
  } cases[] = {
      {IDC_RESTORE, 5, u"Backup file corrupted. [5]", 551},
      {IDC_RESTORE, 3, u"Unable to read backup file. [3]", 531},
      {IDC_RESTORE, 6,
       u"Some settings could not be restored. The files that could not be written were left as "
       u"they were. [6]",
       561},
      {IDC_RESTORE, 1, u"The folder containing your HALCYON character could not be found. [1]",
       511},
      {IDC_BACKUP, 2, u"Unable to create backup file. [2]", 521},
      {IDC_BACKUP, 4, u"No character data available. [4]", 541},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    picker.answers = {kPath};
    boxes.confirmations = {true};
    // Emptied so that index 0 is this case's confirmation and index 1 its error box.
    boxes.shown.clear();
    archive.result = c.code;
    dialog.OnCommand(c.command);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_FALSE(boxes.shown[1].confirmation);
    EXPECT_EQ(boxes.shown[1].text, c.text);
    EXPECT_EQ(boxes.shown[1].caption, u"Error");
    // The English text numbers here are 501 plus ten times the code: code 5 gives 551 and code 2
    // gives 521. The caption has 501 for every code.
    EXPECT_EQ(boxes.shown[1].ids.textId, c.textId);
    EXPECT_EQ(boxes.shown[1].ids.captionId, 501);
    EXPECT_EQ(boxes.shown[1].owner, view.window);
    EXPECT_TRUE(view.endResults.empty());
  }
}

TEST_F(BackupDialogTest, CloseAndTheCloseBoxEndTheDialogWithTheirCommand) {
  EXPECT_TRUE(dialog.OnCommand(IDCANCEL));
  EXPECT_TRUE(dialog.OnCommand(IDOK));
  // False means the command was not handled. The check box and the text must also add no end
  // result, which the list below confirms.
  EXPECT_FALSE(dialog.OnCommand(IDC_NO_OVERWRITE_OLDER));
  EXPECT_FALSE(dialog.OnCommand(IDC_INFO_TOP));
  EXPECT_EQ(view.endResults, (std::vector<int32_t>{IDCANCEL, IDOK}));
}

TEST_F(BackupDialogTest, UnderTheChineseLanguageTheTextsAreEnglish) {
  sysinfo::SetUiLanguage(sysinfo::UI_LANG_CHINESE);
  // A second dialog is needed: the fixture's own one loaded its texts in SetUp, before the
  // language changed.
  FakeDialogView chineseView;
  BackupDialog chinese{chineseView, actions};
  chinese.OnInitDialog();
  EXPECT_EQ(chineseView.items[IDC_BACKUP], u"Backup");
  picker.answers = {kPath};
  boxes.confirmations = {true};
  archive.result = 5;
  chinese.OnCommand(IDC_RESTORE);
  EXPECT_EQ(boxes.shown.back().text, u"Backup file corrupted. [5]");
}

TEST_F(BackupDialogTest, AGermanErrorBoxUsesTheGermanTexts) {
  sysinfo::SetUiLanguage(sysinfo::UI_LANG_GERMAN);
  // The second argument is the code, as the text ends in [1] and not in [5].
  actions.ShowBackupError(5, 1);
  EXPECT_EQ(boxes.shown.back().text,
            u"Zielordner für STARVALE-Charakterdaten wurde nicht gefunden. [1]");
  EXPECT_EQ(boxes.shown.back().caption, u"Fehler");
  // One above the 511 that the same code gives in English.
  EXPECT_EQ(boxes.shown.back().ids.textId, 512);
}

// Only the pattern's own %s is replaced. The path is not scanned again, so the %s, %d and %n
// inside it come out as they went in.
TEST(FormatWithPath, APathIsPlacedWholeAndNeverReadAsAFormat) {
  EXPECT_EQ(FormatWithPath(u"Restore settings?\nDirectory: %s", "/a/%s%d%n.fea"),
            u"Restore settings?\nDirectory: /a/%s%d%n.fea");
  // 1 + 400 + 14 = 415 characters, well over the 260 of the Windows MAX_PATH, so a buffer of that
  // size would cut it short.
  const std::string longPath = "/" + std::string(400, 'x') + "/ORVYNconf.fea";
  const std::u16string formatted = FormatWithPath(u"%s", longPath);
  // Widening byte by byte is right only because this path is pure ASCII.
  EXPECT_EQ(formatted, std::u16string(longPath.begin(), longPath.end()));
  // C3 A9 is é in UTF-8 and becomes a single UTF-16 unit. The literal is split because the hex
  // escape would otherwise take the d of "dia" as a further digit.
  EXPECT_EQ(FormatWithPath(u"Dossier : %s",
                           "/m\xC3\xA9"
                           "dia/a.fea"),
            u"Dossier : /média/a.fea");
}

}  // namespace
}  // namespace orvyn::configbackup
