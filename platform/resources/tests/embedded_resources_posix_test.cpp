/*
 * Checks that a table is found while its registration object lives and is gone afterwards.
 */
#include "platform/resources/embedded_resources.h"

#include <gtest/gtest.h>

namespace orvyn::platform {
namespace {

TEST(EmbeddedResourcesTest, RegistrationLastsAsLongAsItsObject) {
  static const uint8_t bytes[] = {1, 2, 3};
  static const EmbeddedResource table[] = {{"SCOPED", 5, bytes, sizeof(bytes)}};
  {
    EmbeddedResourceRegistration registration(table, 1);
    auto found = FindEmbeddedResource("SCOPED", 5);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->size(), 3u);
    EXPECT_EQ((*found)[2], 3);
  }
  // The inner scope has ended, so the destructor has already taken the table out.
  EXPECT_FALSE(FindEmbeddedResource("SCOPED", 5).has_value());
}

}  // namespace
}  // namespace orvyn::platform
