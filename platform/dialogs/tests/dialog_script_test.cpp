/*
 * Tests the dialog rules that need no screen: what a box style implies, how a script answers, how
 * the log is written and read back, and when a file name gets an extension. The script tests
 * either install a ScriptedDialogs for the length of a test and go through the public calls, or
 * call it directly. They then compare the returned answers, and in some cases the entries that
 * Shown parses from the log.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/dialogs/box_styles.h"
#include "platform/dialogs/dialog_log.h"
#include "platform/dialogs/file_picker.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/scripted_dialogs.h"

namespace orvyn::platform {
namespace {

TEST(BoxStyles, ButtonsDefaultsAndClosingFollowTheStyle) {
  struct Case {
    uint32_t style;
    std::vector<int> buttons;
    int defaultAnswer;
    int closeAnswer;
  };
  // A closeAnswer of 0 marks a box that only its buttons may answer, such as Yes and No without
  // Cancel. The last two rows are fallbacks: a third default button on a box with one button means
  // that button, and the style 0xE gives OK alone.
  const Case cases[] = {
      {MB_OK | MB_ICONERROR, {IDOK}, IDOK, IDOK},
      {MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK, IDCANCEL},
      {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO}, IDYES, 0},
      {MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, 0},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, {IDYES, IDNO, IDCANCEL}, IDCANCEL, IDCANCEL},
      {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDABORT, 0},
      {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
      {MB_OK | MB_DEFBUTTON3, {IDOK}, IDOK, IDOK},
      {0xE, {IDOK}, IDOK, IDOK},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BoxButtons(c.style), c.buttons) << std::hex << c.style;
    EXPECT_EQ(DefaultBoxAnswer(c.style), c.defaultAnswer) << std::hex << c.style;
    EXPECT_EQ(CloseBoxAnswer(c.style), c.closeAnswer) << std::hex << c.style;
  }
}

TEST(ScriptedDialogs, ABoxScriptAnswersAndTheLogShowsEachDialog) {
  // Five lines hold three answers: the comment and the blank line are skipped, and "  no " is
  // trimmed to "no". The box, the picker and the second box below use them in that order.
  ScriptedDialogs script(ParseDialogScript("# exit question\nyes\n\nfile /tmp/b.fea\n  no \n"));
  ScopedDialogPresenter installed(script);
  EXPECT_EQ(MessageBox(7, std::string_view("Exit HALCYON?"), std::string_view("ORVYN Launcher"),
                       MB_YESNO, {410, 413}),
            IDYES);
  FilePickerRequest request;
  request.kind = FilePickerKind::Save;
  request.title = "Select a folder";
  request.presetName = "ORVYNconf.fea";
  request.defaultExtension = "fea";
  EXPECT_EQ(ShowFilePicker(request), "/tmp/b.fea");
  EXPECT_EQ(
      MessageBox(0, Utf16View(u"Cancel HALCYON update?"), Utf16View(u"ORVYN Updater"), MB_YESNO),
      IDNO);
  // The script is used up: the default button answers, and a picker is cancelled.
  EXPECT_EQ(
      MessageBox(0, std::string_view("t"), std::string_view("c"), MB_OKCANCEL | MB_DEFBUTTON2),
      IDCANCEL);
  EXPECT_FALSE(ShowFilePicker(request));

  const std::vector<DialogLogEntry> shown = script.Shown();
  // Three dialogs answered by the script and two after its end. This is an ASSERT because the
  // checks below index the entries and would read past the end of a shorter list.
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_TRUE(shown[0].isBox);
  EXPECT_EQ(shown[0].textId, 410);
  EXPECT_EQ(shown[0].captionId, 413);
  EXPECT_EQ(shown[0].style, MB_YESNO);
  EXPECT_EQ(shown[0].answer, IDYES);
  EXPECT_EQ(shown[0].caption, "ORVYN Launcher");
  EXPECT_EQ(shown[0].text, "Exit HALCYON?");
  EXPECT_FALSE(shown[1].isBox);
  EXPECT_EQ(shown[1].pickerKind, FilePickerKind::Save);
  EXPECT_EQ(shown[1].presetName, "ORVYNconf.fea");
  EXPECT_EQ(shown[1].chosenPath, "/tmp/b.fea");
  EXPECT_EQ(shown[2].answer, IDNO);
  EXPECT_EQ(shown[3].answer, IDCANCEL);
  // A cancelled picker still leaves an entry, with an empty path.
  EXPECT_EQ(shown[4].chosenPath, "");
}

// Wide texts reach the presenter as UTF-8 on both systems, never in the ANSI code page.
TEST(ScriptedDialogs, WideTextsReachTheBoxAsUtf8) {
  ScriptedDialogs script({});
  ScopedDialogPresenter installed(script);
  MessageBox(0, Utf16View(u"Backup-Datei ist beschädigt. [5]"), Utf16View(u"エラー"), MB_OK);
  const std::vector<DialogLogEntry> shown = script.Shown();
  ASSERT_EQ(shown.size(), 1u);
  // The literal is split because a hex escape takes in all hex digits that follow it: the "d" of
  // "digt" would otherwise become part of \xA4.
  EXPECT_EQ(shown[0].text,
            "Backup-Datei ist besch\xC3\xA4"
            "digt. [5]");
  EXPECT_EQ(shown[0].caption, "\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC");
}

TEST(ScriptedDialogs, AnAnswerOfTheWrongKindGivesTheDefault) {
  // Each dialog uses up one line, fitting or not. The first box meets "file /x" and takes its
  // second button, No; the picker meets "yes" and is cancelled; the last box reads "7", the value
  // of IDNO. Its default would be Yes, so IDNO there shows that the number was used.
  ScriptedDialogs script({"file /x", "yes", "7"});
  EXPECT_EQ(script.ShowBox({0, "a", "b", MB_YESNO | MB_DEFBUTTON2, {}}), IDNO);
  EXPECT_FALSE(script.ShowFilePicker({}));
  EXPECT_EQ(script.ShowBox({0, "a", "b", MB_YESNO, {}}), IDNO);
}

TEST(DialogLog, TextsWithTabsAndLineBreaksSurviveTheLog) {
  // Holds a line break, a tab and a real backslash before an "x", so the log must keep its own
  // escapes apart from backslashes in the text.
  const BoxContent box{
      0, "Unable to update.\n[11005]\t[20641]\\x", "Cap\ttion", MB_ICONERROR, {11005, 412}};
  FilePickerRequest picker;
  picker.title = "t\nt";
  // The line between the two records is not a log line; the parser has to skip it and still read
  // the picker after it.
  const std::string log =
      FormatBoxLogLine(box, IDOK) + "garbage line\n" + FormatPickerLogLine(picker, "/a\tb/c.fea");
  const std::vector<DialogLogEntry> entries = ParseDialogLog(log);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].text, box.text);
  EXPECT_EQ(entries[0].caption, box.caption);
  EXPECT_EQ(entries[0].style, MB_ICONERROR);
  EXPECT_EQ(entries[0].textId, 11005);
  EXPECT_EQ(entries[1].title, "t\nt");
  EXPECT_EQ(entries[1].chosenPath, "/a\tb/c.fea");
}

TEST(WithDefaultExtension, AddsTheExtensionOnlyToANameWithoutOne) {
  struct Case {
    const char* path;
    const char* expected;
  };
  // Only a dot inside the file's name counts, so "/home/p.d/backup" gets the extension. The dot
  // that begins ".hidden" does not start one, and "backup." becomes "backup.fea" without a second
  // dot.
  const Case cases[] = {
      {"/home/p/backup", "/home/p/backup.fea"},     {"/home/p/backup.fea", "/home/p/backup.fea"},
      {"/home/p/backup.txt", "/home/p/backup.txt"}, {"/home/p.d/backup", "/home/p.d/backup.fea"},
      {"/home/p/backup.", "/home/p/backup.fea"},    {"/home/p/.hidden", "/home/p/.hidden.fea"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WithDefaultExtension(c.path, "fea"), c.expected) << c.path;
  // With no default extension the path stays as it is.
  EXPECT_EQ(WithDefaultExtension("/a/b", ""), "/a/b");
}

}  // namespace
}  // namespace orvyn::platform
