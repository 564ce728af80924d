/*
 * Checks the report dialog's logic with a view and a clipboard kept in memory. The fixture counts
 * how often the report is gathered, which shows that Copy reuses the one from the start. The tests
 * follow the report's two ways out, to the box with CR-LF and to the clipboard with line feeds
 * alone, and then the ways to end the dialog.
 */
#include "sysinfo/tool/report_dialog.h"

#include <gtest/gtest.h>

#include "sysinfo/commons/ui_language.h"
#include "sysinfo/tool/tests/fake_views.h"
#include "sysinfo/tool/tool_strings.h"

namespace orvyn::sysinfo {
namespace {

using testing::FakeClipboard;
using testing::FakeDialogView;

// One report in three forms: as gathered, as the box shows it and as the clipboard gets it. A
// change to one needs the same change in the others.
constexpr char kReport[] = "\n\nSYSTEM_OS\tExample OS\nSYSTEM_CPU\tExample CPU\n";
constexpr char16_t kReportCrLf[] = u"\r\n\r\nSYSTEM_OS\tExample OS\r\nSYSTEM_CPU\tExample CPU\r\n";
constexpr char16_t kReportLf[] = u"\n\nSYSTEM_OS\tExample OS\nSYSTEM_CPU\tExample CPU\n";

// The ids run in blocks of five, one for each language in the same order: 104 to 108 the title,
// 109 to 113 Copy, 114 to 118 OK. French is fourth, so its title is 104 + 3 = 107.
TEST(ToolStrings, FiveLanguagesOfEachText) {
  EXPECT_EQ(LoadToolString(104), u"システム情報");
  EXPECT_EQ(LoadToolString(107), u"Informations système");
  EXPECT_EQ(LoadToolString(108), u"系统信息");
  EXPECT_EQ(LoadToolString(110), u"Copy to Clipboard");
  EXPECT_EQ(LoadToolString(111), u"In Zwischenablage kopieren");
  EXPECT_EQ(LoadToolString(113), u"复制到粘贴板");
  EXPECT_EQ(LoadToolString(114), u"OK");
  EXPECT_EQ(LoadToolString(118), u"确定");
  // 103 and 119 lie just outside the blocks and give an empty text.
  EXPECT_EQ(LoadToolString(103), u"");
  EXPECT_EQ(LoadToolString(119), u"");
}

TEST(ConvertLfToCrLf, EveryLineFeedGetsItsCarriageReturn) {
  EXPECT_EQ(ConvertLfToCrLf(u"a\tb\n"), u"a\tb\r\n");
  EXPECT_EQ(ConvertLfToCrLf(u"\n\n"), u"\r\n\r\n");
  EXPECT_EQ(ConvertLfToCrLf(u""), u"");
}

class SystemInfoDialogTest : public ::testing::Test {
 protected:
  // The French text of Copy differs from the English one, so a language that was ignored would
  // show.
  void SetUp() override { SetUiLanguage(UI_LANG_FRENCH); }
  void TearDown() override { SetUiLanguage(UI_LANG_ENGLISH); }

  FakeDialogView view;
  FakeClipboard clipboard;
  int gathered = 0;
  SystemInfoDialog dialog{view, clipboard, [this] {
                            ++gathered;
                            return foundation::Utf8String(kReport);
                          }};
};

TEST_F(SystemInfoDialogTest, StartShowsTheTextsOfTheLanguageAndTheReportWithCrLf) {
  dialog.OnInitDialog();
  EXPECT_EQ(view.caption, u"Informations système");
  EXPECT_EQ(view.items[IDC_COPY_TO_CLIPBOARD], u"Copier dans le presse-papiers");
  EXPECT_EQ(view.items[IDOK], u"OK");
  EXPECT_EQ(view.items[IDC_REPORT_EDIT], kReportCrLf);
  EXPECT_EQ(gathered, 1);
  EXPECT_EQ(clipboard.writes, 0);
}

TEST_F(SystemInfoDialogTest, EachCopyPutsTheReportAloneOnTheClipboardAndOneNoticeInTheBox) {
  dialog.OnInitDialog();
  dialog.OnCommand(IDC_COPY_TO_CLIPBOARD);
  dialog.OnCommand(IDC_COPY_TO_CLIPBOARD);
  EXPECT_EQ(clipboard.writes, 2);
  EXPECT_EQ(clipboard.text, kReportLf);
  // The second notice follows the first; a Copy does not replace the notice already there.
  EXPECT_EQ(view.items[IDC_REPORT_EDIT],
            std::u16string(kReportCrLf) + COPIED_NOTICE + COPIED_NOTICE);
  EXPECT_EQ(view.shownEnds, 2);
  EXPECT_TRUE(view.endResults.empty());
  // Still 1 after two copies, since only the start gathers.
  EXPECT_EQ(gathered, 1);
}

TEST_F(SystemInfoDialogTest, ANoticeLandsAtTheEndOfAVeryLongBox) {
  // The dialog is not started here: the notice is added to whatever text the box holds.
  std::u16string longText(100000, u'x');
  view.items[IDC_REPORT_EDIT] = longText;
  dialog.AppendCopiedNotice();
  EXPECT_EQ(view.items[IDC_REPORT_EDIT], longText + COPIED_NOTICE);
}

TEST_F(SystemInfoDialogTest, AClipboardThatCannotBeHadGetsNothingAndNoNotice) {
  dialog.OnInitDialog();
  // Switched off only after the start, so the box already holds the report and a stray notice
  // would be seen.
  clipboard.available = false;
  dialog.OnCommand(IDC_COPY_TO_CLIPBOARD);
  EXPECT_EQ(view.items[IDC_REPORT_EDIT], kReportCrLf);
  EXPECT_EQ(view.shownEnds, 0);
}

TEST_F(SystemInfoDialogTest, OkCancelAndTheCloseBoxEndTheDialogWithZero) {
  dialog.OnInitDialog();
  dialog.OnCommand(IDOK);
  dialog.OnCommand(IDCANCEL);
  dialog.OnClose();
  dialog.OnCommand(1003);  // no such control
  // Four commands and a close gave three results, because 1003 ends nothing.
  EXPECT_EQ(view.endResults, (std::vector<int32_t>{0, 0, 0}));
}

}  // namespace
}  // namespace orvyn::sysinfo
