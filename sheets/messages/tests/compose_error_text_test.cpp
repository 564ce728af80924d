/*
 * Checks how a stack of error codes selects an error text and how the codes are listed beneath it.
 * Two case tables feed the tests: one probes the selection rules, the other replays stacks of real
 * failures. A test puts codes on the calling thread with HoldCodes, composes, and then reads
 * HeldCodes, because composing can take a code off the stack. The list forms must give the same
 * text while leaving the thread's codes as they were.
 */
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

// One stack with the text and the stack it must leave. expectedCodes starts with the line feed
// that separates it from the row text and stays empty when there are no codes. codesLeft differs
// from codes only where a whole sequence matched.
struct ComposeCase {
  const char* name;
  std::vector<int> codes;  // oldest first
  int32_t messageId;
  int32_t expectedRow;  // 0: no text before the codes
  std::string expectedCodes;
  std::vector<int> codesLeft;
};

// Built once, on the first call, and shared by the tests of the thread form and the list forms.
// Codes are normally shown oldest first. A sequence match moves the newest code to the front and
// takes it off: {10019, 10009, 30413} shows [30413][10019][10009] and leaves {10019, 10009}. The
// whole stack has to match, so {1, 20495, 30413} falls back to the caller's message although
// {20495, 30413} alone has a row. Otherwise the oldest code with a pair decides: 20448 gives 11050
// even with 20462 after it.
const std::vector<ComposeCase>& ComposeCases() {
  static const std::vector<ComposeCase> cases = {
      {"a sequence match shows the newest code first and takes it off",
       {10019, 10009, 30413},
       11039,
       11070,
       "\n[30413][10019][10009]",
       {10019, 10009}},
      {"a sequence with a raw system error",
       {12030, 19900, 10009, 30413},
       11039,
       11071,
       "\n[30413][12030][19900][10009]",
       {12030, 19900, 10009}},
      {"a code written as an unsigned value",
       {-2140077822, 19900, 10009, 20447},
       11039,
       11007,
       "\n[20447][-2140077822][19900][10009]",
       {-2140077822, 19900, 10009}},
      {"a row read oldest first does not match",
       {30413, 10009, 10019},
       11039,
       11039,
       "\n[30413][10009][10019]",
       {30413, 10009, 10019}},
      {"a longer sequence does not match a shorter row",
       {1, 20495, 30413},
       11039,
       11039,
       "\n[1][20495][30413]",
       {1, 20495, 30413}},
      {"410 decides before the tables",
       {410, 20457, 30607, 30410},
       11039,
       11042,
       "\n[410][20457][30607][30410]",
       {410, 20457, 30607, 30410}},
      {"409 decides before the tables",
       {409, 20457, 30410},
       11039,
       11041,
       "\n[409][20457][30410]",
       {409, 20457, 30410}},
      {"the older of 409 and 410 decides",
       {30410, 409, 410},
       11039,
       11041,
       "\n[30410][409][410]",
       {30410, 409, 410}},
      {"410 wins over a code of the pair table",
       {20457, 410},
       11039,
       11042,
       "\n[20457][410]",
       {20457, 410}},
      {"the oldest code in the pair table", {20402}, 11039, 11019, "\n[20402]", {20402}},
      {"the pair table with further codes",
       {20402, 99},
       11039,
       11019,
       "\n[20402][99]",
       {20402, 99}},
      {"the oldest code that has a pair, above raw values",
       {10019, 10009, 20448, 20462},
       11039,
       11050,
       "\n[10019][10009][20448][20462]",
       {10019, 10009, 20448, 20462}},
      {"no match gives the caller's message",
       {11005, 20641},
       11000,
       11000,
       "\n[11005][20641]",
       {11005, 20641}},
      {"the caller's message without a row", {99}, 12345, 0, "\n[99]", {99}},
      {"no codes: the caller's message alone", {}, 11039, 11039, "", {}},
      {"no codes and no row: empty", {}, 11011, 0, "", {}},
  };
  return cases;
}

// Stacks as the HTTP client, the patch client and the programs leave them (oldest first), with
// the text each must show.
const std::vector<ComposeCase>& RealFailureCases() {
  // Each case expects a row other than its messageId, so the codes must have made the choice and
  // not the fallback. Different raw codes can share a row: 12030 and 12152 below the same three
  // codes both give 11071. In the last case the newest code equals the caller's message id, yet
  // the sequence still selects 11080 and takes 11006 off.
  static const std::vector<ComposeCase> cases = {
      {"boot check time-out: HTTP time-out, request error, check time-out, check failed",
       {10019, 10009, 20448, 30605},
       11001,
       11050,
       "\n[10019][10009][20448][30605]",
       {10019, 10009, 20448, 30605}},
      {"boot check host not found",
       {10020, 10009, 30605},
       11001,
       11045,
       "\n[30605][10020][10009]",
       {10020, 10009}},
      {"boot check refused by the server (403)",
       {403, 20446, 30605},
       11001,
       11007,
       "\n[403][20446][30605]",
       {403, 20446, 30605}},
      {"game check 503 with the publisher's error code and name, then the launcher's 30410",
       {503, 1234, 20462, 30607, 30410},
       11002,
       11060,
       "\n[503][1234][20462][30607][30410]",
       {503, 1234, 20462, 30607, 30410}},
      {"game check answered 410",
       {410, 20457, 30607, 30410},
       11002,
       11042,
       "\n[410][20457][30607][30410]",
       {410, 20457, 30607, 30410}},
      {"game check answered 404",
       {404, 20457, 30607, 30410},
       11002,
       11008,
       "\n[404][20457][30607][30410]",
       {404, 20457, 30607, 30410}},
      {"download file cannot be opened, then the caller's code",
       {20402, 30413},
       11004,
       11019,
       "\n[20402][30413]",
       {20402, 30413}},
      {"token request reset by the server",
       {12030, 19900, 10009, 30413},
       11004,
       11071,
       "\n[30413][12030][19900][10009]",
       {12030, 19900, 10009}},
      {"token request closed without an answer",
       {12152, 19900, 10009, 30413},
       11004,
       11071,
       "\n[30413][12152][19900][10009]",
       {12152, 19900, 10009}},
      {"token request stalled",
       {10019, 10009, 30413},
       11004,
       11070,
       "\n[30413][10019][10009]",
       {10019, 10009}},
      {"downloaded block fails its hash",
       {20495, 30413},
       11004,
       11044,
       "\n[30413][20495]",
       {20495}},
      {"updater's patch CRC failure relayed to the launcher",
       {20643, 20641, 11006},
       11006,
       11080,
       "\n[11006][20643][20641]",
       {20643, 20641}},
  };
  return cases;
}

class ComposeErrorTextTest : public BootMessagesTest {
 protected:
  // Builds the expected text from the sheet row itself, so the cases name rows and need no
  // wording. Row 0 means that the text consists of the codes alone, or of nothing.
  std::string Expected(const ComposeCase& c) {
    // The characters are copied into head within this statement, while the temporary text that
    // CStr points into is still alive.
    const std::string head =
        c.expectedRow != 0 ? Messages().GetErrorText(c.expectedRow).CStr() : "";
    if (c.expectedRow != 0) {
      // Guards against a wrong row number in a case: an empty row would otherwise compare as codes
      // alone and hide the mistake. It is an EXPECT because ASSERT macros cannot be used in a
      // function that returns a value.
      EXPECT_FALSE(head.empty());
    }
    return head + c.expectedCodes;
  }
};

// Each pass loads the stack anew, since the case before it may have left codes behind. The stack
// is read after composing, which is when a matched sequence has lost its newest code.
TEST_F(ComposeErrorTextTest, TheThreadsCodesSelectTheText) {
  for (const ComposeCase& c : ComposeCases()) {
    SCOPED_TRACE(c.name);
    HoldCodes(c.codes);
    EXPECT_EQ(std::string(Messages().ComposeErrorText(c.messageId).CStr()), Expected(c));
    EXPECT_EQ(HeldCodes(), c.codesLeft);
  }
}

TEST_F(ComposeErrorTextTest, RealFailuresShowTheTextThatNamesThem) {
  for (const ComposeCase& c : RealFailureCases()) {
    SCOPED_TRACE(c.name);
    HoldCodes(c.codes);
    EXPECT_EQ(std::string(Messages().ComposeErrorText(c.messageId).CStr()), Expected(c));
    EXPECT_EQ(HeldCodes(), c.codesLeft);
  }
}

// Splits each case so that the thread's code and the list must be joined, oldest first, to give
// the expected text. {10019, 10009, 30413} becomes {10019} on the thread and {10009, 30413} in the
// list. The result must equal that of the thread form, but here a sequence match takes nothing off
// the thread.
TEST_F(ComposeErrorTextTest, ListFormsComposeOverACopyAndLeaveTheStackAlone) {
  for (const ComposeCase& c : ComposeCases()) {
    SCOPED_TRACE(c.name);
    // The first code stays on the thread, the rest arrive in the list.
    const std::vector<int> held(c.codes.begin(), c.codes.begin() + (c.codes.empty() ? 0 : 1));
    const ErrorCodeList list(c.codes.begin() + static_cast<long>(held.size()), c.codes.end());

    HoldCodes(held);
    // Expected produces UTF-8, so it is converted once for the comparison with the UTF-16 form.
    std::u16string expectedWide;
    Utf8String(Expected(c).c_str()).ToWideString(expectedWide);
    EXPECT_EQ(Messages().ComposeErrorTextW(list, c.messageId), expectedWide);
    EXPECT_EQ(HeldCodes(), held);

    // The free function empties the list it is given, so it gets a copy. This holds for every
    // case, whether or not a row matched.
    ErrorCodeList consumed = list;
    EXPECT_EQ(std::string(ComposeErrorTextFromList(consumed, c.messageId).CStr()), Expected(c));
    EXPECT_TRUE(consumed.empty());
    EXPECT_EQ(HeldCodes(), held);
  }
}

// If composing left the list on the thread, the second call would show [20402] twice and the texts
// would differ. The empty stack at the end confirms that nothing was added.
TEST_F(ComposeErrorTextTest, RepeatedBoxesDoNotCollectCodes) {
  const ErrorCodeList list = {20402};
  const std::u16string first = Messages().ComposeErrorTextW(list, 11039);
  EXPECT_EQ(Messages().ComposeErrorTextW(list, 11039), first);
  EXPECT_TRUE(HeldCodes().empty());
}

TEST_F(ComposeErrorTextTest, ACopyKeepsTheNewestCodesLikeAFullStack) {
  // Fills the stack to its limit with 20000, 20001 and so on. One more code from the list then
  // exceeds the limit inside the working copy.
  std::vector<int> held;
  for (int i = 0; i < foundation::MAX_ERROR_CODES; ++i)
    held.push_back(20000 + i);
  HoldCodes(held);
  // 20000 drops out as it would from the stack; 20001 becomes the oldest shown code.
  const Utf8String text = Messages().ComposeErrorTextFromCodes({20402}, 11039);
  // The leading line feed matters: it shows that 20001 is the first code listed, and so that 20000
  // was dropped.
  const std::string expectedTail = "\n[20001][20002]";
  EXPECT_NE(std::string(text.CStr()).find(expectedTail), std::string::npos);
  // The code from the list comes last, directly after the newest held code, 20031.
  EXPECT_NE(std::string(text.CStr()).find("[20031][20402]"), std::string::npos);
  // Only the copy lost its oldest code; the thread still holds 20000.
  EXPECT_EQ(HeldCodes(), held);
}

// The steps build on each other. The first composition matches a sequence and takes 30413 off, so
// the wide call after it sees just {10019, 10009} and shows the caller's own message. Swapping the
// two calls would change both expected texts.
TEST_F(ComposeErrorTextTest, FreeFunctionsForwardToTheObject) {
  HoldCodes({10019, 10009, 30413});
  MessageArgumentList arguments;
  arguments.AppendInt(5);
  EXPECT_EQ(std::string(GetBootMessageText(122, &arguments).CStr()),
            "Time Remaining: Approximately 5 minutes");
  EXPECT_EQ(std::string(ComposeBootErrorText(11039).CStr()),
            std::string(Messages().GetErrorText(11070).CStr()) + "\n[30413][10019][10009]");
  // The match above took 30413; what is left matches no row.
  std::u16string expectedWide;
  (Messages().GetErrorText(11039) + "\n[10019][10009]").ToWideString(expectedWide);
  EXPECT_EQ(Messages().ComposeErrorTextWide(11039), expectedWide);
  // From here on there is no object, and the free functions must answer with empty texts instead
  // of failing. The list is still emptied, so a caller can rely on that in both situations.
  BootMessages::Destroy();
  ErrorCodeList list = {1};
  EXPECT_TRUE(GetBootMessageText(124).IsEmpty());
  EXPECT_TRUE(ComposeBootErrorText(11039).IsEmpty());
  EXPECT_TRUE(ComposeErrorTextFromList(list, 11039).IsEmpty());
  EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace orvyn::sheets::testing
