#include <gtest/gtest.h>

#include "platform/core/file_name_text.h"

namespace orvyn::platform {
namespace {

// A Windows name is UTF-16 already: no unpaired unit stands for anything else.
TEST(FileNameTextWin, EveryUnpairedUnitIsRefused) {
  for (const char16_t unit : {char16_t{0xDC80}, char16_t{0xDCC3}, char16_t{0xDCFF}})
    EXPECT_EQ(FileNameFromUtf16(Utf16String({u'g', unit})), std::nullopt) << int{unit};
}

}  // namespace
}  // namespace orvyn::platform
