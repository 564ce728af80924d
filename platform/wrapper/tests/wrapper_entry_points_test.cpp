/*
 * Checks the wrapper lookup in its two states: with nothing installed the base class answers zero
 * or nothing, and a scoped replacement is seen until its scope ends.
 */
#include "platform/wrapper/wrapper_entry_points.h"

#include <gtest/gtest.h>

namespace orvyn::platform {
namespace {

TEST(WrapperEntryPoints, AbsentWrapperAnswersZeroAndNothing) {
  WrapperEntryPoints& wrapper = CurrentWrapper();
  EXPECT_EQ(wrapper.IsTransgaming(), 0);
  EXPECT_EQ(wrapper.TGDlgCreate(850, 8, 0), 0);
  EXPECT_EQ(wrapper.TGDlgAddButtonW(
                1, 9, u"Copy", [](WrapperItem) {}, 0),
            0);
  EXPECT_EQ(wrapper.TGDlgDisplay(1, 0x80000001u), 0);
  EXPECT_EQ(wrapper.TGDlgProcess(1, 0), 0);
  // The starting text shows that a picker answering 0 leaves the output path alone.
  Utf16String path = u"unchanged";
  EXPECT_EQ(wrapper.TGShowFilePickerDialogW(u"t", 1, u"*.fea", u"a.fea", 0, path), 0);
  EXPECT_EQ(path, u"unchanged");
  EXPECT_FALSE(wrapper.TGGetSystemInfo());
  EXPECT_FALSE(wrapper.TGGetVersion());
  EXPECT_EQ(wrapper.TGGetMTGL(), 0);
  EXPECT_FALSE(wrapper.TGGenerateSystemStatusReport());
}

// Overrides only the presence test, enough to tell it from the absent wrapper.
struct PresentWrapper : WrapperEntryPoints {
  int32_t IsTransgaming() override { return 1; }
};

TEST(WrapperEntryPoints, ScopedReplacementIsSeenAndUndone) {
  PresentWrapper present;
  {
    ScopedWrapper scope(present);
    EXPECT_EQ(CurrentWrapper().IsTransgaming(), 1);
  }
  // The replacement object is still alive here, so the 0 comes from the scope's end.
  EXPECT_EQ(CurrentWrapper().IsTransgaming(), 0);
}

}  // namespace
}  // namespace orvyn::platform
