// The tool inside the compatibility wrapper: the dialog it builds, its picker, the check box the
// wrapper keeps, and the buttons that end it.

#include "configbackup/tool/native_backup_dialog.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "configbackup/tool/tests/fake_seams.h"
#include "configbackup/tool/tool_strings.h"

namespace orvyn::configbackup {
namespace {

using platform::WrapperItem;
using testing::FakeArchive;
using testing::RecordingWaitCursor;
using testing::ScriptedBoxes;

// Plays the wrapper's side of the dialog: it logs the build calls as short strings, hands out
// rising ids and keeps the button callbacks for the tests to call. Ids are not reused, so after a
// rebuild the new buttons come after the old ones in the maps.
class ScriptedWrapper : public platform::WrapperEntryPoints {
 public:
  std::vector<std::string> calls;
  std::map<WrapperItem, platform::WrapperButtonCallback> buttons;
  std::map<WrapperItem, std::u16string> texts;
  std::map<WrapperItem, int32_t> kinds;
  // A button of this kind is refused with id 0; -1 matches none of the kinds the dialog uses.
  int32_t failButtonKind = -1;
  int32_t checkBoxState = 1;
  int32_t pickerAnswer = 2;
  std::u16string pickedPath;
  std::vector<std::pair<int32_t, std::u16string>> pickers;  // mode, title
  // Starts above 0, which means failure. A fresh wrapper's first dialog therefore gets 10.
  WrapperItem nextId = 10;

  int32_t IsTransgaming() override { return 1; }
  WrapperItem TGDlgCreate(int32_t width, int32_t kind, int32_t flags) override {
    calls.push_back("create " + std::to_string(width) + " " + std::to_string(kind) + " " +
                    std::to_string(flags));
    return nextId++;
  }
  WrapperItem TGDlgAddTextW(WrapperItem, int32_t kind, const std::u16string& text,
                            int32_t) override {
    calls.push_back("text " + std::to_string(kind));
    // Stored under the id that the return below hands out, so the increment must come after it.
    texts[nextId] = text;
    return nextId++;
  }
  WrapperItem TGDlgAddButtonW(WrapperItem, int32_t kind, const std::u16string& text,
                              platform::WrapperButtonCallback onPress, int32_t) override {
    // Logged before the refusal, so a failed button still appears in the calls.
    calls.push_back("button " + std::to_string(kind));
    if (kind == failButtonKind)
      return 0;
    texts[nextId] = text;
    kinds[nextId] = kind;
    buttons[nextId] = onPress;
    return nextId++;
  }
  int32_t TGDlgAddBreak(WrapperItem, int32_t) override {
    calls.push_back("break");
    return 1;
  }
  int32_t TGDlgAddSeparator(WrapperItem, int32_t) override {
    calls.push_back("separator");
    return 1;
  }
  int32_t TGDlgGetButtonCheckedState(WrapperItem) override { return checkBoxState; }
  int32_t TGDlgDestroy(WrapperItem dialog) override {
    calls.push_back("destroy " + std::to_string(dialog));
    return 1;
  }
  int32_t TGShowFilePickerDialogW(const std::u16string& title, int32_t mode,
                                  const std::u16string& pattern, const std::u16string& preset,
                                  int32_t, std::u16string& path) override {
    EXPECT_EQ(pattern, u"*.fea");
    EXPECT_EQ(preset, u"ORVYNconf.fea");
    pickers.emplace_back(mode, title);
    // Filled in whatever the answer is, so the picker under test has to go by the answer and not
    // by the path.
    path = pickedPath;
    return pickerAnswer;
  }

  // Presses the button of that kind with the lowest id. Backup and Restore are both kind 12 and
  // Backup is added first, so on a single dialog kind 12 presses Backup.
  void Press(int32_t kind) {
    for (auto& [id, button] : buttons) {
      if (kinds[id] == kind) {
        button(id);
        return;
      }
    }
    ADD_FAILURE() << "no button of kind " << kind;
  }
};

// Repeated here because the dialog's source keeps its own constants in an unnamed namespace.
constexpr int32_t kPushButton = 12;
constexpr int32_t kCheckBox = 52;
constexpr int32_t kCloseButton = 13;

class NativeBackupDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { sysinfo::SetUiLanguage(sysinfo::UI_LANG_ENGLISH); }

  ScriptedWrapper wrapper;
  // The real picker over the scripted wrapper, so the tests also cover its answer check and its
  // path conversion.
  WrapperArchivePicker picker{wrapper};
  ScriptedBoxes boxes;
  RecordingWaitCursor cursor;
  FakeArchive archive{cursor};
  BackupActions actions{BackupToolSeams{picker, boxes, cursor, archive}};
  NativeBackupDialog dialog{wrapper, actions};
};

TEST_F(NativeBackupDialogTest, IsBuiltInTheWrappersOrder) {
  dialog.BuildNativeBackupDialog();
  // The title and introduction come first, then the backup text with its button, then the restore
  // text with check box 52 ahead of its button 12, and Close last.
  const std::vector<std::string> expected = {
      "create 600 8 0", "text 0", "text 1",    "break",     "break",     "separator", "text 1",
      "break",          "break",  "button 12", "separator", "text 1",    "break",     "break",
      "button 52",      "break",  "button 12", "separator", "button 13",
  };
  EXPECT_EQ(wrapper.calls, expected);
  EXPECT_NE(dialog.Dialog(), 0);
  std::vector<std::u16string> buttonTexts;
  // The map is sorted by id and ids rise as items are added, so the texts come out in build order.
  for (const auto& [id, kind] : wrapper.kinds)
    buttonTexts.push_back(wrapper.texts[id]);
  EXPECT_EQ(buttonTexts, (std::vector<std::u16string>{u"Backup", u"Do not overwrite older data.",
                                                      u"Restore", u"Close"}));
}

TEST_F(NativeBackupDialogTest, AButtonThatCannotBeAddedDestroysTheDialog) {
  // The three kinds stop the build at different depths: 12 at the Backup button, 52 at the check
  // box, 13 at the very last one.
  for (int32_t kind : {kPushButton, kCheckBox, kCloseButton}) {
    SCOPED_TRACE(kind);
    ScriptedWrapper failing;
    failing.failButtonKind = kind;
    NativeBackupDialog broken{failing, actions};
    broken.BuildNativeBackupDialog();
    EXPECT_EQ(broken.Dialog(), 0);
    // In the round for kind 13 the check box had been added, so the 0 shows that destroying the
    // dialog cleared it.
    EXPECT_EQ(broken.CheckBox(), 0);
    EXPECT_EQ(failing.calls.back(), "destroy 10");
  }
}

TEST_F(NativeBackupDialogTest, TheCheckBoxStateComesFromTheWrapper) {
  dialog.BuildNativeBackupDialog();
  wrapper.pickedPath = u"/Volumes/stick/ORVYNconf.fea";
  for (int32_t state : {1, 0}) {
    SCOPED_TRACE(state);
    wrapper.checkBoxState = state;
    boxes.confirmations = {true};
    // The check box calls back like a button but must not end the dialog.
    wrapper.Press(kCheckBox);
    EXPECT_FALSE(dialog.Done());
    archive.calls.clear();
    // The second push button is Restore.
    for (auto it = wrapper.kinds.rbegin(); it != wrapper.kinds.rend(); ++it) {
      // Going back from the highest id meets Restore before Backup, and after a rebuild it meets
      // the new dialog's button before the old one's.
      if (it->second == kPushButton) {
        wrapper.buttons[it->first](it->first);
        break;
      }
    }
    ASSERT_EQ(archive.calls.size(), 1u);
    EXPECT_TRUE(archive.calls[0].restore);
    EXPECT_EQ(archive.calls[0].path, "/Volumes/stick/ORVYNconf.fea");
    // State 1 means older data is kept, so overwriteAll is false; state 0 makes it true.
    EXPECT_EQ(archive.calls[0].overwriteAll, state == 0);
    EXPECT_TRUE(dialog.Done());
    // Done() stays true until a build or a destroy resets it, so the next round needs a new build.
    dialog.BuildNativeBackupDialog();
  }
  EXPECT_EQ(wrapper.pickers.back().first, 0);
}

TEST_F(NativeBackupDialogTest, BackupUsesTheSavePickerAndEndsOnlyAfterASuccess) {
  dialog.BuildNativeBackupDialog();
  wrapper.pickedPath = u"/Volumes/stick/ORVYNconf.fea";
  wrapper.pickerAnswer = 1;  // anything but 2 is a cancel
  wrapper.Press(kPushButton);
  // The path was already filled in, so it was the answer alone that kept the archive from being
  // called.
  EXPECT_TRUE(archive.calls.empty());
  EXPECT_FALSE(dialog.Done());

  wrapper.pickerAnswer = 2;
  boxes.confirmations = {true};
  // This 2 is the archive's error code, seen again in the box text, and is unrelated to the
  // picker's answer 2.
  archive.result = 2;
  wrapper.Press(kPushButton);
  EXPECT_FALSE(dialog.Done());
  EXPECT_EQ(boxes.shown.back().text, u"Unable to create backup file. [2]");
  EXPECT_EQ(boxes.shown.back().owner, 0u);

  boxes.confirmations = {true};
  archive.result = 0;
  wrapper.Press(kPushButton);
  EXPECT_TRUE(dialog.Done());
  // Mode 1 is the save picker; the restore test expects 0 for open.
  EXPECT_EQ(wrapper.pickers.back(),
            (std::pair<int32_t, std::u16string>{1, u"Select a folder to store your backup file."}));
}

TEST_F(NativeBackupDialogTest, ALongPathFromTheWrapperIsKeptWhole) {
  dialog.BuildNativeBackupDialog();
  wrapper.pickedPath = u"/" + std::u16string(900, u'd') + u"/ORVYNconf.fea";
  boxes.confirmations = {true};
  wrapper.Press(kPushButton);
  ASSERT_EQ(archive.calls.size(), 1u);
  // 1 + 900 + 14 = 915 on both sides. UTF-16 units and UTF-8 bytes can be compared like this only
  // because the path is pure ASCII.
  EXPECT_EQ(archive.calls[0].path.size(), wrapper.pickedPath.size());
}

TEST_F(NativeBackupDialogTest, CloseEndsTheLoop) {
  dialog.BuildNativeBackupDialog();
  wrapper.Press(kCloseButton);
  // Checked before the destroy, which sets it back to false as the last line expects.
  EXPECT_TRUE(dialog.Done());
  dialog.DestroyNativeBackupDialog();
  EXPECT_EQ(dialog.Dialog(), 0);
  EXPECT_FALSE(dialog.Done());
}

}  // namespace
}  // namespace orvyn::configbackup
