#include "platform/resources/embedded_resources.h"

#include <gtest/gtest.h>

#include <string>

namespace orvyn::platform {
namespace {

std::string AsText(std::span<const uint8_t> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(EmbeddedResourcesTest, FindsFilesByTypeAndIdWithExactBytes) {
  auto greeting = FindEmbeddedResource("TEXT", 7);
  ASSERT_TRUE(greeting.has_value());
  EXPECT_EQ(AsText(*greeting), std::string("Hello\0 world\n", 13));

  auto empty = FindEmbeddedResource("TEXT", 8);
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->size(), 0u);

  auto generated = FindEmbeddedResource("GENERATED", 1);
  ASSERT_TRUE(generated.has_value());
  EXPECT_EQ(AsText(*generated), "made at build time");
}

TEST(EmbeddedResourcesTest, UnknownTypeIdOrCaseIsNotFound) {
  EXPECT_FALSE(FindEmbeddedResource("TEXT", 9).has_value());
  EXPECT_FALSE(FindEmbeddedResource("text", 7).has_value());
  EXPECT_FALSE(FindEmbeddedResource("GENERATED", 7).has_value());
  EXPECT_FALSE(FindEmbeddedResource("", 7).has_value());
}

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
  EXPECT_FALSE(FindEmbeddedResource("SCOPED", 5).has_value());
}

}  // namespace
}  // namespace orvyn::platform
