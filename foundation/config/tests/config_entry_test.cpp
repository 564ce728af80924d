/*
 * Checks a single configuration entry: how its setters treat values outside the range, of the
 * wrong type or empty, how copies and moves treat the contents, and when a change is reported.
 * Most tests use free-standing entries. The last one puts entries into a ConfigFile, because
 * notification goes through the owner to its listeners.
 */
#include "foundation/config/config_entry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "foundation/config/config_file.h"
#include "recording_listener.h"

namespace orvyn::foundation {
namespace {

TEST(ConfigEntry, RangePoliciesForUnsignedValues) {
  // Wrapping goes to the opposite end, not by a remainder: in 0 to 3 the value 5 becomes 0, and in
  // 1 to 3 the value 0 becomes 3. Clamping goes to the nearer end.
  struct Case {
    uint32_t minimum, maximum, defaultValue, start, value;
    RangePolicy policy;
    uint32_t expected;
    bool inRange;
  } cases[] = {
      {0, 3, 1, 2, 5, RANGE_WRAP, 0, false},
      {1, 3, 2, 2, 0, RANGE_WRAP, 3, false},
      {0, 3, 1, 2, 5, RANGE_CLAMP, 3, false},
      {1, 3, 2, 2, 0, RANGE_CLAMP, 1, false},
      {0, 3, 1, 2, 5, RANGE_KEEP, 2, false},
      {0, 3, 1, 2, 5, RANGE_RESET, 1, false},
      {0, 3, 1, 2, 5, static_cast<RangePolicy>(9), 1, false},  // unknown policies reset
      {0, 3, 1, 2, 3, RANGE_WRAP, 3, true},                    // both ends are inside
      {0, 3, 1, 2, 0, RANGE_KEEP, 0, true},
      {0, 0, 538035037, 0, 5, RANGE_RESET, 538035037, false},  // a default outside its range
      {0, 0, 538035037, 538035037, 0, RANGE_RESET, 0, true},
      {0, kUintMax, 7, 7, kUintMax, RANGE_RESET, kUintMax, true},
  };
  for (const Case& c : cases) {
    ConfigEntry entry = ConfigEntry::MakeUint("Key", c.defaultValue, c.minimum, c.maximum);
    // A new entry already holds its default. The start value is set only when it differs, since a
    // default outside its range, such as 538035037 in 0 to 0, would be refused by SetUint and fail
    // the assertion.
    if (c.start != c.defaultValue) {
      ASSERT_TRUE(entry.SetUint(c.start, RANGE_KEEP));
    }
    // The result says whether the value was in range, not whether something was stored: clamping 5
    // to 3 returns false and still changes the entry.
    EXPECT_EQ(entry.SetUint(c.value, c.policy), c.inRange) << c.value << " policy " << c.policy;
    EXPECT_EQ(entry.GetUint(), c.expected) << c.value << " policy " << c.policy;
  }
}

TEST(ConfigEntry, FloatOutsideItsRangeOrNaNBecomesTheDefault) {
  // SetFloat takes no policy, so anything outside 0.69 to 0.78 falls back to 0.61, while both ends
  // are accepted. NaN needs its own case because it compares false with both bounds.
  struct Case {
    float value;
    float expected;
    bool inRange;
  } cases[] = {
      {0.70f, 0.70f, true},
      {0.69f, 0.69f, true},
      {0.78f, 0.78f, true},
      {0.68f, 0.61f, false},  // the default may lie outside the range
      {6.0f, 0.61f, false},
      {std::numeric_limits<float>::quiet_NaN(), 0.61f, false},
      {std::numeric_limits<float>::infinity(), 0.61f, false},
  };
  for (const Case& c : cases) {
    ConfigEntry entry = ConfigEntry::MakeFloat("LockonDefaultZoom", 0.61f, 0.69f, 0.78f);
    EXPECT_EQ(entry.SetFloat(c.value), c.inRange) << c.value;
    EXPECT_EQ(entry.GetFloat(), c.expected) << c.value;
  }
}

TEST(ConfigEntry, EmptyTextEmptiesTheValueNotToTheDefault) {
  ConfigEntry entry = ConfigEntry::MakeString("Name", Utf8String("{}"));
  EXPECT_STREQ(entry.GetText().CStr(), "{}");
  EXPECT_TRUE(entry.SetString(Utf8String("abc")));
  EXPECT_STREQ(entry.GetText().CStr(), "abc");
  // False does not mean the old value was kept: the text is now empty, and only ResetToDefault
  // brings "{}" back.
  EXPECT_FALSE(entry.SetString(Utf8String()));
  EXPECT_TRUE(entry.GetText().IsEmpty());
  EXPECT_STREQ(entry.GetDefaultText().CStr(), "{}");
  entry.ResetToDefault();
  EXPECT_STREQ(entry.GetText().CStr(), "{}");
}

TEST(ConfigEntry, SettersTouchOnlyEntriesOfTheirType) {
  ConfigEntry text = ConfigEntry::MakeString("Name", Utf8String("x"));
  EXPECT_FALSE(text.SetUint(1, RANGE_RESET));
  EXPECT_FALSE(text.SetFloat(1.0f));
  ConfigEntry empty;
  EXPECT_FALSE(empty.SetUint(0, RANGE_RESET));
  EXPECT_FALSE(empty.SetString(Utf8String("x")));
  EXPECT_FALSE(empty.IsTyped());
  EXPECT_EQ(empty.GetName(), nullptr);
  // A section has a name but holds no value, so setters refuse it just as they refuse an empty
  // entry.
  ConfigEntry section = ConfigEntry::MakeSection("<Version>");
  EXPECT_FALSE(section.SetUint(1, RANGE_RESET));
  EXPECT_FALSE(section.IsValueEntry());
}

TEST(ConfigEntry, CopiesAreDeep) {
  ConfigEntry original = ConfigEntry::MakeString("Name", Utf8String("default"));
  ConfigEntry copy(original);
  // The original is changed and then freed before the copy is read, so any storage shared between
  // the two would show.
  original.SetString(Utf8String("changed"));
  original.FreeContents();
  EXPECT_STREQ(copy.GetName(), "Name");
  EXPECT_STREQ(copy.GetText().CStr(), "default");
  EXPECT_EQ(original.GetName(), nullptr);
  EXPECT_EQ(original.GetType(), CONFIG_ENTRY_EMPTY);

  ConfigEntry moved(std::move(copy));
  EXPECT_STREQ(moved.GetName(), "Name");
  EXPECT_STREQ(moved.GetText().CStr(), "default");
  EXPECT_EQ(copy.GetType(), CONFIG_ENTRY_EMPTY);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(copy.GetName(), nullptr);
}

TEST(ConfigEntry, OnlyOwnedEntriesThatChangeNotify) {
  // Slot 0 stays empty, so the keys recorded below are 1, 2 and 3.
  ConfigFile configuration(4);
  RecordingListener listener;
  configuration.AddListener(&listener);
  configuration.SetEntry(1, ConfigEntry::MakeUint("A", 1, 0, 3));
  configuration.SetEntry(2, ConfigEntry::MakeFloat("B", 0.5f, 0.0f, 1.0f));
  configuration.SetEntry(3, ConfigEntry::MakeString("C", Utf8String("x")));
  ConfigEntry& a = configuration.GetEntry(1);
  ConfigEntry& b = configuration.GetEntry(2);
  ConfigEntry& c = configuration.GetEntry(3);
  EXPECT_EQ(a.GetOwner(), &configuration);
  EXPECT_EQ(a.GetKey(), 1u);

  a.SetUint(1, RANGE_RESET);  // same value: nobody told
  a.SetUint(2, RANGE_RESET);  // told
  a.SetUint(9, RANGE_KEEP);   // out of range, value kept: nobody told
  a.SetUint(9, RANGE_RESET);  // back to the default 1: told
  b.SetFloat(0.5f);           // same
  b.SetFloat(0.25f);          // told
  c.SetString(Utf8String("x"));
  c.SetString(Utf8String());  // emptied: told
  c.SetString(Utf8String());  // already empty
  c.ResetToDefault();         // told
  a.ResetToDefault();         // already the default
  // Key 1 is told for 1 to 2 and for the fall back to 1, key 2 once, and key 3 for the emptying
  // and the reset.
  EXPECT_EQ(listener.keys, (std::vector<uint32_t>{1, 1, 2, 3, 3}));

  // Without an owner there is no listener to reach, so the count stays at 5 although the value
  // changes.
  ConfigEntry freeStanding = ConfigEntry::MakeUint("A", 1, 0, 3);
  freeStanding.SetUint(2, RANGE_RESET);
  EXPECT_EQ(listener.keys.size(), 5u);
}

}  // namespace
}  // namespace orvyn::foundation
