#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheets/messages/boot_message_functions.h"
#include "sheets/messages/boot_messages.h"
#include "sheets/messages/tests/boot_messages_fixture.h"

namespace orvyn::sheets::testing {
namespace {

using foundation::ErrorCodeList;
using foundation::Utf8String;

struct ComposeCase {
  const char* name;
  std::vector<int> codes;  // oldest first
  int32_t messageId;
  int32_t expectedRow;  // 0: no text before the codes
  std::string expectedCodes;
  std::vector<int> codesLeft;
};

const std::vector<ComposeCase>& ComposeCases() {
  static const std::vector<ComposeCase> cases = {
      {"sequence match takes the newest code",
       {30413, 10009, 10019},
       11039,
       11070,
       "\n[10019][30413][10009]",
       {30413, 10009}},
      {"sequence with a raw system error",
       {30413, 10009, 19900, 12030},
       11039,
       11071,
       "\n[12030][30413][10009][19900]",
       {30413, 10009, 19900}},
      {"code written as an unsigned value",
       {20447, 10009, 19900, -2140077822},
       11039,
       11007,
       "\n[-2140077822][20447][10009][19900]",
       {20447, 10009, 19900}},
      {"a longer sequence does not match a shorter row",
       {30413, 20495, 1},
       11039,
       11039,
       "\n[30413][20495][1]",
       {30413, 20495, 1}},
      {"410 decides before the table",
       {30410, 30607, 20457, 410},
       11039,
       11042,
       "\n[30410][30607][20457][410]",
       {30410, 30607, 20457, 410}},
      {"409 decides before the table",
       {30410, 20457, 409},
       11039,
       11041,
       "\n[30410][20457][409]",
       {30410, 20457, 409}},
      {"the older of 409 and 410 decides",
       {30410, 409, 410},
       11039,
       11041,
       "\n[30410][409][410]",
       {30410, 409, 410}},
      {"oldest code in the pair table", {20402}, 11039, 11019, "\n[20402]", {20402}},
      {"pair table with further codes", {20402, 99}, 11039, 11019, "\n[20402][99]", {20402, 99}},
      {"the pair of the oldest code wins over 410",
       {20457, 410},
       11039,
       11008,
       "\n[20457][410]",
       {20457, 410}},
      {"no match gives the caller's message",
       {11005, 20641},
       11000,
       11000,
       "\n[11005][20641]",
       {11005, 20641}},
      {"caller's message without a row", {99}, 12345, 0, "\n[99]", {99}},
      {"no codes: the caller's message alone", {}, 11039, 11039, "", {}},
      {"no codes and no row: empty", {}, 11011, 0, "", {}},
  };
  return cases;
}

class ComposeErrorTextTest : public BootMessagesTest {
 protected:
  std::string Expected(const ComposeCase& c) {
    const std::string head =
        c.expectedRow != 0 ? Messages().GetErrorText(c.expectedRow).CStr() : "";
    if (c.expectedRow != 0) {
      EXPECT_FALSE(head.empty());
    }
    return head + c.expectedCodes;
  }
};

TEST_F(ComposeErrorTextTest, TheThreadsCodesSelectTheText) {
  for (const ComposeCase& c : ComposeCases()) {
    SCOPED_TRACE(c.name);
    HoldCodes(c.codes);
    EXPECT_EQ(std::string(Messages().ComposeErrorText(c.messageId).CStr()), Expected(c));
    EXPECT_EQ(HeldCodes(), c.codesLeft);
  }
}

TEST_F(ComposeErrorTextTest, ListFormsComposeOverACopyAndLeaveTheStackAlone) {
  for (const ComposeCase& c : ComposeCases()) {
    SCOPED_TRACE(c.name);
    // The first code stays on the thread, the rest arrive in the list.
    const std::vector<int> held(c.codes.begin(), c.codes.begin() + (c.codes.empty() ? 0 : 1));
    const ErrorCodeList list(c.codes.begin() + static_cast<long>(held.size()), c.codes.end());

    HoldCodes(held);
    std::u16string expectedWide;
    Utf8String(Expected(c).c_str()).ToWideString(expectedWide);
    EXPECT_EQ(Messages().ComposeErrorTextW(list, c.messageId), expectedWide);
    EXPECT_EQ(HeldCodes(), held);

    ErrorCodeList consumed = list;
    EXPECT_EQ(std::string(ComposeErrorTextFromList(consumed, c.messageId).CStr()), Expected(c));
    EXPECT_TRUE(consumed.empty());
    EXPECT_EQ(HeldCodes(), held);
  }
}

TEST_F(ComposeErrorTextTest, RepeatedBoxesDoNotCollectCodes) {
  const ErrorCodeList list = {20402};
  const std::u16string first = Messages().ComposeErrorTextW(list, 11039);
  EXPECT_EQ(Messages().ComposeErrorTextW(list, 11039), first);
  EXPECT_TRUE(HeldCodes().empty());
}

TEST_F(ComposeErrorTextTest, ACopyKeepsTheNewestCodesLikeAFullStack) {
  std::vector<int> held;
  for (int i = 0; i < foundation::MAX_ERROR_CODES; ++i)
    held.push_back(20000 + i);
  HoldCodes(held);
  // 20000 drops out as it would from the stack; 20001 becomes the oldest shown code.
  const Utf8String text = Messages().ComposeErrorTextFromCodes({20402}, 11039);
  const std::string expectedTail = "\n[20001][20002]";
  EXPECT_NE(std::string(text.CStr()).find(expectedTail), std::string::npos);
  EXPECT_NE(std::string(text.CStr()).find("[20031][20402]"), std::string::npos);
  EXPECT_EQ(HeldCodes(), held);
}

TEST_F(ComposeErrorTextTest, FreeFunctionsForwardToTheObject) {
  HoldCodes({30413, 10009, 10019});
  MessageArgumentList arguments;
  arguments.AppendInt(5);
  EXPECT_EQ(std::string(GetBootMessageText(122, &arguments).CStr()),
            "Time Remaining: Approximately 5 minutes");
  EXPECT_EQ(std::string(ComposeBootErrorText(11039).CStr()),
            std::string(Messages().GetErrorText(11070).CStr()) + "\n[10019][30413][10009]");
  // The match above took 10019; what is left matches no row.
  std::u16string expectedWide;
  (Messages().GetErrorText(11039) + "\n[30413][10009]").ToWideString(expectedWide);
  EXPECT_EQ(Messages().ComposeErrorTextWide(11039), expectedWide);
  BootMessages::Destroy();
  ErrorCodeList list = {1};
  EXPECT_TRUE(GetBootMessageText(124).IsEmpty());
  EXPECT_TRUE(ComposeBootErrorText(11039).IsEmpty());
  EXPECT_TRUE(ComposeErrorTextFromList(list, 11039).IsEmpty());
  EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace orvyn::sheets::testing
