/*
 * Looks up embedded files and numbered texts through calls that both systems share, and compares
 * the results with the exact content expected.
 */
#include "platform/resources/embedded_resources.h"
#include "platform/resources/program_strings.h"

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
  // The length is given because a zero byte sits inside: 5 letters, the zero, a space, 5 letters
  // and a newline make 13.
  EXPECT_EQ(AsText(*greeting), std::string("Hello\0 world\n", 13));

  // An empty file still counts as found, with a span of size 0 rather than no value.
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

TEST(ProgramStringsTest, ATextIsFoundByItsNumberAndCutToTheBuffer) {
  // The terminator takes one place: the 9 characters of "ORVYNTest" fit a buffer of 10, while 9
  // keeps 8 of them and 1 keeps none.
  const struct {
    int id;
    size_t buffer;
    const char* text;
  } cases[] = {
      {5, 100, "ORVYNTest"},          {5, 10, "ORVYNTest"}, {5, 9, "ORVYNTes"}, {5, 1, ""},
      {6, 100, "A text with blanks"}, {7, 100, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LoadProgramString(c.id, c.buffer), c.text) << c.id << " in " << c.buffer;
}

}  // namespace
}  // namespace orvyn::platform
