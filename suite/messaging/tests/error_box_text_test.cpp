/*
 * Checks the text of the error box and the thread's error stack after it, once with the message
 * sheets loaded and once without them. The stack must end empty in both cases.
 */
#include "suite/messaging/error_box_text.h"

#include <gtest/gtest.h>

#include "foundation/errors/error_code_stack.h"
#include "sheets/library/sheet_set.h"
#include "sheets/messages/boot_messages.h"

namespace orvyn::suite {
namespace {

namespace ErrorCodeStack = foundation::ErrorCodeStack;
using sheets::BootMessages;

// BootMessages is created from the manager of m_sheets, so TearDown destroys it before the sheets
// are unloaded. Clearing the stack keeps codes from reaching the next test.
class ErrorBoxTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_sheets.Open("root.exl", sheets::kSheetLanguageEnglish));
    ASSERT_TRUE(BootMessages::Create(m_sheets.GetManager()));
  }
  void TearDown() override {
    BootMessages::Destroy();
    m_sheets.UnloadAll();
    ErrorCodeStack::Clear();
  }

  sheets::SheetSet m_sheets;
};

TEST_F(ErrorBoxTextTest, ABoxShowsItsOwnCodesWhateverTheThreadHeldBefore) {
  // A code left on the UI thread by an earlier step would otherwise choose row 11019.
  ErrorCodeStack::Clear();
  ErrorCodeStack::Push(20402);
  // The last code passed, 30413, is listed first and the other two follow in the order given. The
  // text is row 11070 and not the 11004 passed in, and the 20402 pushed above does not appear.
  const foundation::Utf8String text = ComposeErrorBoxText({10019, 10009, 30413}, 11004, nullptr);
  EXPECT_EQ(std::string(text.CStr()), std::string(BootMessages::Get()->GetErrorText(11070).CStr()) +
                                          "\n[30413][10019][10009]");
  EXPECT_TRUE(ErrorCodeStack::IsEmpty());

  // The next box starts clean as well.
  EXPECT_EQ(std::string(ComposeErrorBoxText({}, 11004, nullptr).CStr()),
            std::string(BootMessages::Get()->GetErrorText(11004).CStr()));
  EXPECT_TRUE(ErrorCodeStack::IsEmpty());
}

// A plain TEST without the fixture, so no BootMessages has been created when the text is composed.
TEST(ErrorBoxText, WithoutTheMessageSheetsTheTextIsEmptyAndTheStackClean) {
  ErrorCodeStack::Push(1);
  EXPECT_TRUE(ComposeErrorBoxText({2}, 11004, nullptr).IsEmpty());
  EXPECT_TRUE(ErrorCodeStack::IsEmpty());
}

}  // namespace
}  // namespace orvyn::suite
