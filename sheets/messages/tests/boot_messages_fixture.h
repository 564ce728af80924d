#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/errors/error_code_stack.h"
#include "sheets/library/sheet_set.h"
#include "sheets/messages/boot_messages.h"

namespace orvyn::sheets::testing {

// The support address the build wrote into the sheets.
inline std::string SupportPage() {
  return std::string(ORVYN_TEST_SUPPORT_SITE) + "/";
}

// The program's sheets opened in one sheet language, with BootMessages over them; the calling
// thread's error codes start and end empty.
class BootMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    foundation::ErrorCodeStack::Clear();
    ASSERT_TRUE(m_sheets.Open("root.exl", kSheetLanguageEnglish));
    ASSERT_TRUE(BootMessages::Create(m_sheets.GetManager()));
  }
  void TearDown() override {
    BootMessages::Destroy();
    m_sheets.UnloadAll();
    foundation::ErrorCodeStack::Clear();
  }

  static BootMessages& Messages() { return *BootMessages::Get(); }

  static void HoldCodes(const std::vector<int>& codes) {
    foundation::ErrorCodeStack::Clear();
    for (int code : codes)
      foundation::ErrorCodeStack::Push(code);
  }
  static std::vector<int> HeldCodes() {
    foundation::ErrorCodeList list;
    foundation::ErrorCodeStack::CopyToList(list);
    return std::vector<int>(list.begin(), list.end());
  }

  SheetSet m_sheets;
};

}  // namespace orvyn::sheets::testing
