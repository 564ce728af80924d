/*
 * Expects the system's own check to answer no where Direct3D is absent.
 */
#include <gtest/gtest.h>

#include "launcher/graphics/d3d11_check.h"

namespace orvyn::launcher {
namespace {

TEST(D3D11Check, ThisSystemHasNoDirect3D) {
  EXPECT_FALSE(IsDx11Available());
}

}  // namespace
}  // namespace orvyn::launcher
