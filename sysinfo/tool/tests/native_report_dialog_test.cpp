/*
 * Drives the native report dialog over a wrapper that records its calls and a clipboard in memory.
 * The wrapper logs calls as strings and gives out rising ids, so the tests can compare the whole
 * order of calls and name the parts by number. Its polls press queued buttons through the
 * callbacks the dialog registered, which lets the real loop run on a manual clock.
 */
#include "sysinfo/tool/native_report_dialog.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "sysinfo/commons/ui_language.h"
#include "sysinfo/tool/tests/fake_views.h"

namespace orvyn::sysinfo {
namespace {

using platform::WrapperItem;

// A wrapper that hands out ids, records the calls, and presses buttons when asked.
class RecordingWrapper : public platform::WrapperEntryPoints {
 public:
  std::vector<std::string> calls;
  std::map<WrapperItem, platform::WrapperButtonCallback> buttons;
  std::map<WrapperItem, std::u16string> texts;
  bool failEditBox = false;
  std::vector<WrapperItem> pressesOnPoll;  // one button per poll
  // Starts above 0, which means failure. In a full build the dialog gets 10, the title 11, the box
  // 12, Copy 13 and OK 14.
  WrapperItem nextId = 10;

  WrapperItem TGDlgCreate(int32_t width, int32_t kind, int32_t flags) override {
    calls.push_back("create " + std::to_string(width) + " " + std::to_string(kind) + " " +
                    std::to_string(flags));
    return nextId++;
  }
  WrapperItem TGDlgAddTextW(WrapperItem dialog, int32_t kind, const std::u16string& text,
                            int32_t) override {
    calls.push_back("text " + std::to_string(dialog) + " " + std::to_string(kind));
    texts[nextId] = text;
    return nextId++;
  }
  WrapperItem TGDlgAddEditBox(WrapperItem, int32_t width, int32_t height) override {
    calls.push_back("edit " + std::to_string(width) + "x" + std::to_string(height));
    // A box that fails uses up no id.
    return failEditBox ? 0 : nextId++;
  }
  WrapperItem TGDlgAddButtonW(WrapperItem, int32_t kind, const std::u16string& text,
                              platform::WrapperButtonCallback onPress, int32_t) override {
    calls.push_back("button " + std::to_string(kind));
    texts[nextId] = text;
    // Stored under the id about to be returned, so a poll can find the callback by that id and
    // pass the same id to it.
    buttons[nextId] = onPress;
    return nextId++;
  }
  int32_t TGDlgUpdateTextW(WrapperItem item, const std::u16string& text, int32_t) override {
    calls.push_back("update " + std::to_string(item));
    texts[item] = text;
    return 1;
  }
  int32_t TGDlgDisplay(WrapperItem dialog, uint32_t mode) override {
    calls.push_back("display " + std::to_string(dialog) + " " + std::to_string(mode));
    // Gives 0 for dialog 0, which makes the loop end when nothing was built.
    return dialog != 0;
  }
  int32_t TGDlgProcess(WrapperItem, int32_t) override {
    // Counts polls with and without a press; once the queue is used up, a poll presses nothing.
    size_t poll = m_polls++;
    if (poll < pressesOnPoll.size())
      buttons[pressesOnPoll[poll]](pressesOnPoll[poll]);
    return 1;
  }
  int32_t TGDlgDestroy(WrapperItem dialog) override {
    calls.push_back("destroy " + std::to_string(dialog));
    return 1;
  }

 private:
  size_t m_polls = 0;
};

class NativeReportDialogTest : public ::testing::Test {
 protected:
  // The UI language is shared by the whole process, so it is set before the texts are loaded and
  // put back to English afterwards.
  void SetUp() override { SetUiLanguage(UI_LANG_CHINESE); }
  void TearDown() override { SetUiLanguage(UI_LANG_ENGLISH); }

  RecordingWrapper wrapper;
  testing::FakeClipboard clipboard;
  // Declared after the wrapper and the clipboard, so it is destroyed before them and its
  // destructor can still call the wrapper.
  NativeReportDialog dialog{wrapper, clipboard, [] { return foundation::Utf8String("a\tb\n"); }};
};

TEST_F(NativeReportDialogTest, BuildsTitleBoxAndButtonsThenCopiesAndEndsOnItsButtons) {
  dialog.BuildNativeReportDialog();
  // The update comes last because the report is gathered only once all parts are there; item 12 is
  // the edit box.
  EXPECT_EQ(wrapper.calls, (std::vector<std::string>{"create 850 8 0", "text 10 0", "edit 128x40",
                                                     "button 9", "button 8", "update 12"}));
  EXPECT_EQ(wrapper.texts[11], u"系统信息");
  EXPECT_EQ(wrapper.texts[13], u"复制到粘贴板");
  EXPECT_EQ(wrapper.texts[14], u"确定");
  EXPECT_EQ(wrapper.texts[12], u"a\tb\n");  // single line feeds in the wrapper's box

  // Copy twice, then OK.
  wrapper.pressesOnPoll = {13, 13, 14};
  platform::ManualClock clock;
  dialog.RunNativeDialogLoop(clock);
  EXPECT_TRUE(dialog.Done());
  EXPECT_EQ(clipboard.writes, 2);
  EXPECT_EQ(clipboard.text, u"a\tb\n");
  EXPECT_EQ(wrapper.texts[12], u"a\tb\n");  // no notice in the wrapper's box
  // Three presses at one a poll took 150 ticks in all, an average of 50 for each press.
  EXPECT_EQ(clock.TickCount(), 150u);
  EXPECT_EQ(wrapper.calls.back(), "display 10 2");

  // The loop leaves the dialog standing, as its last call is a display; destroying it is a
  // separate step.
  dialog.DestroyNativeReportDialog();
  EXPECT_EQ(wrapper.calls.back(), "destroy 10");
  EXPECT_EQ(dialog.Dialog(), 0);
}

TEST_F(NativeReportDialogTest, APartThatCannotBeAddedDestroysTheDialog) {
  wrapper.failEditBox = true;
  dialog.BuildNativeReportDialog();
  // After the box fails neither button is tried and no text is updated; the dialog and its title
  // go with one destroy.
  EXPECT_EQ(wrapper.calls,
            (std::vector<std::string>{"create 850 8 0", "text 10 0", "edit 128x40", "destroy 10"}));
  EXPECT_EQ(dialog.Dialog(), 0);
  platform::ManualClock clock;
  dialog.RunNativeDialogLoop(clock);  // the display fails: the tool ends
  // OK was never pressed, so the loop must have ended for another reason than the flag.
  EXPECT_FALSE(dialog.Done());
  EXPECT_EQ(wrapper.calls.back(), "display 0 2147483649");
}

}  // namespace
}  // namespace orvyn::sysinfo
