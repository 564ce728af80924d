/*
 * Checks that PendingErrorState hands its codes out in the order they came, behind what the list
 * already holds, and that clearing them leaves the detail alone.
 */
#include "updater/core/pending_errors.h"

#include <gtest/gtest.h>

namespace orvyn::updater {
namespace {

TEST(PendingErrors, CodesKeepTheirOrderAndTheDetailIsBounded) {
  PendingErrorState state;
  state.AppendCodes({3, 1});
  state.AppendCodes({2});
  foundation::ErrorCodeList copy = {9};
  state.CopyCodes(copy);
  EXPECT_EQ(copy, (foundation::ErrorCodeList{9, 3, 1, 2}));
  // 1022 bytes and a three-byte letter make 1025; not one byte of the letter may remain.
  state.SetDetail(std::string(1022, 'd') + "\xe3\x81\x82");  // the cut would split the letter
  EXPECT_EQ(state.GetDetail(), std::string(1022, 'd'));
  state.ClearCodes();
  copy.clear();
  state.CopyCodes(copy);
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(state.GetDetail().size(), 1022u);
}

}  // namespace
}  // namespace orvyn::updater
