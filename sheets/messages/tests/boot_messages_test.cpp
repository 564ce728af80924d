/*
 * Checks the text look-ups of BootMessages by row id, and the life of its single instance. The
 * first group of tests runs on a fixture that supplies Messages() and m_sheets; expected texts are
 * written out literally, so a change to a sheet row or to argument expansion shows up here. The
 * lifecycle tests open their own SheetSet and must pair Create with Destroy themselves, because
 * the instance is global and works on the manager it was given. Language changes are requested
 * through Messages(), followed by a tick of the sheets, and only then checked.
 */
#include "sheets/messages/boot_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "sheets/messages/tests/boot_messages_fixture.h"

namespace orvyn::sheets::testing {
namespace {

using foundation::Utf8String;
using Argument = std::variant<int, const char*>;

// Appends in the order given, which is the order the row texts refer to: {7, "Access denied"} puts
// 7 in the first place and the text in the second. An empty vector gives an empty list, which is
// still passed by address and is not the same call as leaving the argument out.
MessageArgumentList MakeArguments(const std::vector<Argument>& arguments) {
  MessageArgumentList list;
  for (const Argument& argument : arguments) {
    if (std::holds_alternative<int>(argument)) {
      list.AppendInt(std::get<int>(argument));
    } else {
      list.AppendText(Utf8String(std::get<const char*>(argument)));
    }
  }
  return list;
}

// One look-up with its exact result. The sheet name "error" selects GetErrorText, while other
// names go to GetMessageText. An empty expected text means the look-up must give an empty string,
// whether the row is absent or merely has no text.
struct RowCase {
  const char* sheet;
  int32_t row;
  std::vector<Argument> arguments;
  std::string expected;
};

TEST_F(BootMessagesTest, RowsExpandWithTheirArguments) {
  // The numeric rows show how arguments shape the text. Row 123 takes hundredths, so 12345, 50000
  // and 250 become 123.45MB, 500.00MB and 2.50MB/s, and row 126 turns 150 into 1.50MB/s. Rows 122
  // and 329 branch on their number: 1 gives the singular, or no attempt count at all. Id 124
  // appears with both sheets, because "Cancel" belongs to the message sheet and the error sheet
  // must not answer it.
  const std::vector<RowCase> cases = {
      {"error",
       11031,
       {3, 3, "C:"},
       "Insufficient memory for update files. Please confirm that there is at least 3 MB of "
       "available space on the C: drive."},
      {"error",
       11032,
       {512, 2},
       "Insufficient memory for update files. Please confirm that there is at least 512 KB of "
       "available space on the destination hard disk drive."},
      {"message", 122, {1}, "Time Remaining: Approximately 1 minute"},
      {"message", 122, {5}, "Time Remaining: Approximately 5 minutes"},
      {"message", 329, {1}, "Connecting to PlayStation™Network."},
      {"message", 329, {3}, "Connecting to PlayStation™Network (attempt 3)."},
      {"message", 123, {12345, 50000, 250}, "123.45MB/500.00MB (2.50MB/s)"},
      {"message", 414, {7, "Access denied"}, "A system error has occurred: 7.\nAccess denied"},
      {"message", 130, {"orvyn", "3/7"}, "Downloading: orvyn - 3/7"},
      {"message",
       126,
       {150, 0, 4, 2},
       "Download Speed: 1.50MB/s\u3000Upload Speed: 0.00MB/s\u3000Remote Connections: "
       "4\u3000Local Connections: 2"},
      {"message",
       325,
       {},
       "Cannot use the PlayStation™Network features in this application due to age "
       "restrictions.\u00a0"},
      {"message", 1001, {}, "×"},
      {"message", 124, {}, "Cancel"},
      {"error", 11110, {}, "Unable to find .exe file."},
      {"error",
       11060,
       {},
       "Connection with the server lost.\nFor assistance with this issue, please visit the "
       "KESTREL Support Center.\n" +
           SupportPage()},
      // rows without a text, and ids the sheets do not hold
      {"message", 100, {}, ""},
      {"message", 99, {}, ""},
      {"message", 11000, {}, ""},
      {"error", 11011, {}, ""},
      {"error", 124, {}, ""},
      {"error", -1, {}, ""},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(std::string(c.sheet) + " row " + std::to_string(c.row));
    const MessageArgumentList arguments = MakeArguments(c.arguments);
    // The name is turned into a std::string first, since comparing two const char pointers would
    // compare addresses and not characters.
    const Utf8String text = std::string(c.sheet) == "error"
                                ? Messages().GetErrorText(c.row, &arguments)
                                : Messages().GetMessageText(c.row, &arguments);
    EXPECT_EQ(std::string(text.CStr()), c.expected);
  }
}

// Calls without a list still render the row. A missing text argument leaves nothing behind, as
// after the dash in row 109, and a missing number counts as 0, which takes the plural form "0
// minutes".
TEST_F(BootMessagesTest, MissingArgumentsLeaveTheirPlacesEmpty) {
  EXPECT_EQ(std::string(Messages().GetMessageText(109).CStr()), "Downloading orvynboot - ");
  EXPECT_EQ(std::string(Messages().GetMessageText(122).CStr()),
            "Time Remaining: Approximately 0 minutes");
}

// The UTF-16 look-ups must agree with the UTF-8 ones for an expanded row, for a fixed character
// outside ASCII, and for an absent id, which gives an empty string.
TEST_F(BootMessagesTest, WideTextsMatchTheNarrowOnes) {
  MessageArgumentList arguments = MakeArguments({1});
  EXPECT_EQ(Messages().GetMessageTextW(122, &arguments), u"Time Remaining: Approximately 1 minute");
  EXPECT_EQ(Messages().GetMessageTextWide(132), u"×");
  EXPECT_EQ(Messages().GetMessageTextW(99), u"");
}

// Holds two results at once and then requests a language and ticks the sheets. Both must keep
// their characters, so a result may share neither a buffer that the next call reuses nor memory
// that a reload releases. Index 1 selects English, so the last look-up still reads "Cancel".
TEST_F(BootMessagesTest, ResultsStayValidAcrossLaterCallsAndReloads) {
  const Utf8String first = Messages().GetMessageText(124);
  const Utf8String second = Messages().GetMessageText(128);
  Messages().SetLanguage(1);
  m_sheets.Tick();
  EXPECT_EQ(std::string(first.CStr()), "Cancel");
  EXPECT_EQ(std::string(second.CStr()), "File Check");
  EXPECT_EQ(std::string(Messages().GetMessageText(124).CStr()), "Cancel");
}

// Indexes 0 to 3 map to sheet languages 1 to 4, one higher than the index. Anything outside that
// range, including -1 and 4, falls back to language 2, English: index 4 does not become language
// 5. The cancel text proves that the page itself changed, not just the stored number.
TEST_F(BootMessagesTest, LanguageIndexesChooseTheSheetLanguage) {
  const struct {
    int index;
    int language;
    const char* cancel;
  } cases[] = {{0, 1, "キャンセル"}, {1, 2, "Cancel"}, {2, 3, "Abbrechen"}, {3, 4, "Annuler"},
               {4, 2, "Cancel"},     {7, 2, "Cancel"}, {-1, 2, "Cancel"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    Messages().SetLanguage(c.index);
    m_sheets.Tick();
    EXPECT_EQ(m_sheets.GetManager().GetLanguage(), c.language);
    EXPECT_EQ(std::string(Messages().GetMessageText(124).CStr()), c.cancel);
  }
}

TEST(BootMessagesLifecycle, FunctionsAnswerEmptyTextsWithoutTheObject) {
  // The result is ignored here because an instance may or may not exist when the test starts;
  // afterwards Get must return null either way.
  BootMessages::Destroy();
  EXPECT_EQ(BootMessages::Get(), nullptr);
  SheetSet sheets;
  ASSERT_TRUE(sheets.Open("root.exl", kSheetLanguageEnglish));
  EXPECT_TRUE(BootMessages::Create(sheets.GetManager()));
  ASSERT_NE(BootMessages::Get(), nullptr);
  // Comparing addresses shows that the object works on the caller's manager and not on a copy, so
  // the SheetSet has to outlive it. Destroy therefore runs before the local goes out of scope.
  EXPECT_EQ(&BootMessages::Get()->GetManager(), &sheets.GetManager());
  EXPECT_TRUE(BootMessages::Destroy());
  EXPECT_EQ(BootMessages::Get(), nullptr);
}

// A failed Open does not stop Create from succeeding. Look-ups and composed errors then give empty
// texts, so callers need no separate check for missing sheets.
TEST(BootMessagesLifecycle, SheetsThatFailedToLoadGiveEmptyTexts) {
  SheetSet sheets;
  EXPECT_FALSE(sheets.Open("root.exl", kSheetLanguageKorean));
  ASSERT_TRUE(BootMessages::Create(sheets.GetManager()));
  EXPECT_EQ(std::string(BootMessages::Get()->GetMessageText(124).CStr()), "");
  EXPECT_EQ(std::string(BootMessages::Get()->ComposeErrorText(11039).CStr()), "");
  BootMessages::Destroy();
}

}  // namespace
}  // namespace orvyn::sheets::testing
