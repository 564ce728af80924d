/*
 * Checks reading and rewriting of small text files of named values, using real files in a
 * temporary folder. One test reads a hand-written list, one builds a list by repeated Set calls,
 * and one picks a single value out of free text with PatchConsumer::ReadKeyedValue. The two
 * readers differ on a carriage return: Read keeps it in the value, ReadKeyedValue stops before it.
 */
#include <gtest/gtest.h>

#include "foundation/errors/error_code_stack.h"
#include "patch/engine/key_value_file.h"
#include "patch/engine/patch_consumer.h"
#include "patch/engine/tests/engine_test_support.h"

namespace orvyn::patch {
namespace {

using testing::TempDir;

TEST(KeyValueFile, ReadsLinesUpToTheFirstEmptyOne) {
  TempDir dir;
  // The explicit length keeps the NUL inside the text, where a plain C string would end.
  std::string text("b=2\nnoequals\na=1=one\r\nc=\0x\n\nd=after the gap\n", 43);
  testing::WriteText(dir.Native("list.txt"), text);
  KeyValueFile::Map map;
  ASSERT_TRUE(KeyValueFile::Read(dir.Path("list.txt"), map));
  // A line splits at its first '=', so a=1=one gives "1=one"; a line without one is skipped, and
  // the NUL is dropped.
  EXPECT_EQ(map, (KeyValueFile::Map{{"a", "1=one\r"}, {"b", "2"}, {"c", "x"}}));
  KeyValueFile::Map untouched{{"k", "v"}};
  foundation::ErrorCodeStack::Clear();
  EXPECT_FALSE(KeyValueFile::Read(dir.Path("missing.txt"), untouched));
  EXPECT_EQ(untouched.size(), 1u);
  // A list not written yet is ordinary: the caller's stack is left as it was.
  EXPECT_TRUE(foundation::ErrorCodeStack::IsEmpty());
}

TEST(KeyValueFile, SetKeepsOtherEntriesSortedByName) {
  TempDir dir;
  ASSERT_TRUE(KeyValueFile::Set(dir.Path("r.txt"), "game", "00000001"));
  ASSERT_TRUE(KeyValueFile::Set(dir.Path("r.txt"), "ex2", "0000000a"));
  ASSERT_TRUE(KeyValueFile::Set(dir.Path("r.txt"), "game", "00000002"));
  EXPECT_EQ(testing::ReadText(dir.Native("r.txt")), "ex2=0000000a\ngame=00000002\n");
  std::string value;
  EXPECT_TRUE(KeyValueFile::Get(dir.Path("r.txt"), "ex2", &value));
  EXPECT_EQ(value, "0000000a");
  EXPECT_FALSE(KeyValueFile::Get(dir.Path("r.txt"), "ex3", &value));
}

TEST(KeyValueFile, KeyedValueRunsToTheLineEnd) {
  TempDir dir;
  testing::WriteText(dir.Native("v.txt"), "x\nversion: 2026.12.01\r\nmore");
  foundation::Utf8String value;
  ASSERT_TRUE(PatchConsumer::ReadKeyedValue(dir.Path("v.txt"), "version: ", &value));
  EXPECT_STREQ(value.CStr(), "2026.12.01");
  EXPECT_FALSE(PatchConsumer::ReadKeyedValue(dir.Path("v.txt"), "absent", &value));
  // The key matches at the first byte, yet 5000 bytes without a line end give no value.
  testing::WriteText(dir.Native("big.txt"), std::string(5000, 'k'));
  EXPECT_FALSE(PatchConsumer::ReadKeyedValue(dir.Path("big.txt"), "k", &value));
}

}  // namespace
}  // namespace orvyn::patch
