// ConfigFile's slots, links, listeners, overrides and records.
#include "foundation/config/config_file.h"

#include <gtest/gtest.h>

#include "recording_listener.h"

namespace orvyn::foundation {
namespace {

// Fills slots 0 to 3 with a section and one entry of each value type. The configuration needs at
// least four slots; further slots stay empty for the test to use.
ConfigFile& Define(ConfigFile& config) {
  config.SetEntry(0, ConfigEntry::MakeSection("<Head>"));
  config.SetEntry(1, ConfigEntry::MakeUint("A", 1, 0, 9));
  config.SetEntry(2, ConfigEntry::MakeFloat("B", 0.5f, 0.0f, 1.0f));
  config.SetEntry(3, ConfigEntry::MakeString("C", Utf8String("c")));
  return config;
}

TEST(ConfigFile, SlotsKeepTheirOwnerAndKeyAndOutOfRangeKeysAreEmpty) {
  ConfigFile config(5);
  Define(config);
  EXPECT_EQ(config.GetEntry(3).GetOwner(), &config);
  EXPECT_EQ(config.GetEntry(3).GetKey(), 3u);
  EXPECT_EQ(config.GetEntry(4).GetType(), CONFIG_ENTRY_EMPTY);
  // Five slots hold keys 0 to 4, so 5 is the first key that SetEntry refuses.
  EXPECT_FALSE(config.SetEntry(5, ConfigEntry::MakeUint("X", 0, 0, 1)));
  // A lookup outside the slots still returns a usable reference. The entry behind it is empty and
  // refuses values, so a write through it leaves nothing for the next lookup to find.
  ConfigEntry& outside = config.GetEntry(1000);
  EXPECT_EQ(outside.GetType(), CONFIG_ENTRY_EMPTY);
  EXPECT_FALSE(outside.SetUint(1, RANGE_RESET));
  EXPECT_EQ(config.GetEntry(1000).GetType(), CONFIG_ENTRY_EMPTY);
  EXPECT_EQ(config.GetEntryTwoLevels(1000).GetType(), CONFIG_ENTRY_EMPTY);
}

TEST(ConfigFile, ChildrenFirstThenOverrideThenOwn) {
  ConfigFile parent(4), first(4), second(4), grandchild(4);
  Define(parent);
  // Key 1 is defined in the parent and both children, key 2 in the parent, the second child and
  // the grandchild, and key 3 in the parent alone, so the owner of an answer shows which level
  // gave it.
  first.SetEntry(1, ConfigEntry::MakeUint("A", 5, 0, 9));
  second.SetEntry(1, ConfigEntry::MakeUint("A", 6, 0, 9));
  second.SetEntry(2, ConfigEntry::MakeFloat("B", 0.25f, 0.0f, 1.0f));
  grandchild.SetEntry(2, ConfigEntry::MakeFloat("B", 0.75f, 0.0f, 1.0f));
  // Linked in reverse slot order, so the result below depends on the slot number and not on which
  // child was linked first.
  parent.LinkChild(2, &second);
  parent.LinkChild(1, &first);
  second.LinkChild(0, &grandchild);
  EXPECT_EQ(first.GetParent(), &parent);

  EXPECT_EQ(parent.GetEntry(1).GetOwner(), &first);       // lower child slot first
  EXPECT_EQ(parent.GetEntry(2).GetOwner(), &grandchild);  // grandchildren before their parent
  EXPECT_EQ(parent.GetEntry(3).GetOwner(), &parent);
  // Two levels: a child's own entry is preferred over what its children would answer deeper.
  EXPECT_EQ(parent.GetEntryTwoLevels(2).GetOwner(), &grandchild);
  EXPECT_EQ(parent.GetEntryTwoLevels(1).GetOwner(), &first);

  // Finding by name: the children's entries win.
  EXPECT_EQ(parent.FindEntryByName("A", 0, 4)->GetOwner(), &first);
  // The end of the range is exclusive here, unlike in ResetEntries: C sits at key 3, which the
  // range 0 to 3 leaves out.
  EXPECT_EQ(parent.FindEntryByName("C", 0, 3), nullptr);  // past 'last'
  EXPECT_EQ(parent.FindEntryByName("C", 0, 99)->GetOwner(), &parent);
  EXPECT_EQ(parent.FindEntryByName(nullptr, 0, 4), nullptr);

  // Unlinking needs the slot and the child to agree. Slot 1 holds the first child, so naming the
  // second is refused and the link stays.
  EXPECT_FALSE(parent.UnlinkChild(1, &second));
  EXPECT_TRUE(parent.UnlinkChild(1, &first));
  EXPECT_EQ(first.GetParent(), nullptr);
  EXPECT_TRUE(parent.UnlinkChild(1, &first));  // empty slot
  // With slot 1 empty the search goes on to slot 2, so the second child now answers before the
  // parent's own entry.
  EXPECT_EQ(parent.GetEntry(1).GetOwner(), &second);
}

TEST(ConfigFile, DestroyedChildLeavesNoDanglingLink) {
  ConfigFile parent(4);
  Define(parent);
  {
    // The child dies at the end of this block while still linked. It must take itself out of the
    // parent's slot, or the next lookup would read a destroyed object; afterwards the parent's own
    // value 1 answers again.
    ConfigFile child(4);
    child.SetEntry(1, ConfigEntry::MakeUint("A", 5, 0, 9));
    parent.LinkChild(0, &child);
    EXPECT_EQ(parent.GetEntry(1).GetUint(), 5u);
  }
  EXPECT_EQ(parent.GetChild(0), nullptr);
  EXPECT_EQ(parent.GetEntry(1).GetUint(), 1u);
}

TEST(ConfigFile, ChangesInChildrenReachTheRootListenersOnly) {
  ConfigFile root(4), child(4);
  Define(root);
  child.SetEntry(1, ConfigEntry::MakeUint("A", 5, 0, 9));
  root.LinkChild(0, &child);
  RecordingListener rootListener, childListener, second;
  root.AddListener(&rootListener);
  root.AddListener(&second);
  child.AddListener(&childListener);
  // The entry belongs to the child and goes from 5 to 7. The notification climbs to the root and
  // carries the key, which is the same number in both configurations.
  root.GetEntry(1).SetUint(7, RANGE_RESET);  // answered by the child
  EXPECT_EQ(rootListener.keys, std::vector<uint32_t>{1});
  EXPECT_EQ(second.keys, std::vector<uint32_t>{1});
  EXPECT_TRUE(childListener.keys.empty());

  // A second link to the same listener would make its count 3 after the next change instead of 2.
  root.AddListener(&rootListener);  // adding again moves it to the head, not twice in the list
  root.GetEntry(3).SetString(Utf8String("new"));
  EXPECT_EQ(rootListener.keys.size(), 2u);
  root.RemoveListener(&second);
  EXPECT_EQ(second.GetOwner(), nullptr);
  // The values set on key 2 differ from one another, 0.5 to 0.75 and later to 0.25, because an
  // unchanged value would notify nobody and the counts would prove nothing.
  root.GetEntry(2).SetFloat(0.75f);
  EXPECT_EQ(second.keys.size(), 2u);
  EXPECT_EQ(rootListener.keys.size(), 3u);
  {
    RecordingListener shortLived;
    root.AddListener(&shortLived);
  }  // unlinks itself
  root.GetEntry(2).SetFloat(0.25f);
  EXPECT_EQ(rootListener.keys.size(), 4u);
}

TEST(ConfigFile, DestroyedConfigurationClearsItsListenersOwner) {
  // Here the listener outlives the configuration, the reverse of the short-lived listener above.
  // Its owner must become null so that it keeps no pointer to a destroyed configuration.
  RecordingListener listener;
  {
    ConfigFile config(2);
    config.AddListener(&listener);
    EXPECT_EQ(listener.GetOwner(), &config);
  }
  EXPECT_EQ(listener.GetOwner(), nullptr);
}

TEST(ConfigFile, ResetEntriesCoversTheWholeRangeInclusive) {
  ConfigFile config(6);
  Define(config);
  config.SetEntry(4, ConfigEntry::MakeUint("D", 2, 0, 9));
  config.SetEntry(5, ConfigEntry::MakeUint("E", 3, 0, 9));
  // All five values leave their defaults first, so the untouched neighbours 1 and 5 can be told
  // from the reset keys 2 to 4.
  config.GetEntry(1).SetUint(9, RANGE_RESET);
  config.GetEntry(2).SetFloat(1.0f);
  config.GetEntry(3).SetString(Utf8String("x"));
  config.GetEntry(4).SetUint(9, RANGE_RESET);
  config.GetEntry(5).SetUint(9, RANGE_RESET);
  config.ResetEntries(2, 4);
  EXPECT_EQ(config.GetEntry(1).GetUint(), 9u);
  EXPECT_FLOAT_EQ(config.GetEntry(2).GetFloat(), 0.5f);
  EXPECT_STREQ(config.GetEntry(3).GetText().CStr(), "c");
  EXPECT_EQ(config.GetEntry(4).GetUint(), 2u);
  EXPECT_EQ(config.GetEntry(5).GetUint(), 9u);
  config.ResetEntry(1);
  EXPECT_EQ(config.GetEntry(1).GetUint(), 1u);
  // The end is the largest 32-bit number, so a loop that only tested key <= last would never
  // finish; the slot count has to bound it.
  config.ResetEntries(3, 0xFFFFFFFFu);  // runs to the last slot and stops
  EXPECT_EQ(config.GetEntry(5).GetUint(), 3u);
}

TEST(ConfigFile, OverridesAnswerLookupsButNeverReachTheFile) {
  ConfigFile config(4);
  Define(config);
  // Three of the five overrides apply: A, C and B, the last one written without blanks. SYS.A has
  // another prefix and Z names no key, so neither leaves a pending value.
  config.ApplyOverrides(Utf8String("DEV.A = 7 DEV.C = over SYS.A = 2 DEV.Z = 1 DEV.B=0.25"), "DEV");
  EXPECT_EQ(config.GetEntry(1).GetUint(), 7u);
  EXPECT_EQ(config.GetOverrideEntry(1).GetUint(), 7u);
  EXPECT_STREQ(config.GetEntry(3).GetText().CStr(), "over");
  EXPECT_FLOAT_EQ(config.GetEntry(2).GetFloat(), 0.25f);
  EXPECT_EQ(config.GetPendingValues().size(), 3u);

  Utf8String text;
  // The file text gets the values from before the overrides, 1, 0.5 and "c", so saving cannot make
  // an override permanent.
  ASSERT_EQ(config.WriteOwnText(text), CONFIG_RESULT_OK);
  EXPECT_STREQ(text.CStr(), "\r\n<Head>\r\nA\t1\r\nB\t0.500000\r\nC\tc\r\n");
  // After writing, the own entry holds 1 while GetEntry still answers 7, because the override is
  // consulted before the own entry.
  EXPECT_EQ(config.GetCurrentEntry(1).GetUint(), 1u);
  EXPECT_EQ(config.GetEntry(1).GetUint(), 7u);  // the override still answers

  // A key overridden again still writes the value it had before any override.
  config.ApplyOverrides(Utf8String("DEV.A = 8 DEV.A = 9"), "DEV");
  // Within one text the last override of a key wins, 9 over 8. The value kept for writing is still
  // the original 1, not the earlier override 7.
  EXPECT_EQ(config.GetEntry(1).GetUint(), 9u);
  ASSERT_EQ(config.WriteOwnText(text), CONFIG_RESULT_OK);
  EXPECT_STREQ(text.CStr(), "\r\n<Head>\r\nA\t1\r\nB\t0.500000\r\nC\tc\r\n");
}

TEST(ConfigFile, CustomRecordsAreReadFromTheUnparsedTextAndWrittenAfterTheKeys) {
  // The schema is a template for one record: its section name starts a record and the entries
  // after it supply the names, ranges and defaults. The parser calls OnUnparsedText, which hands
  // the schema and its length to ParseCustomRecords.
  class WithRecords : public ConfigFile {
   public:
    WithRecords() : ConfigFile(3) {
      SetEntry(0, ConfigEntry::MakeSection("<Head>"));
      SetEntry(1, ConfigEntry::MakeUint("A", 1, 0, 9));
      SetEntry(2, ConfigEntry::MakeSection("<CUSTOM CONFIGURATION>"));
      schema[0] = ConfigEntry::MakeSection("<Item>");
      schema[1] = ConfigEntry::MakeUint("Id", 0, 0, 1000);
      schema[2] = ConfigEntry::MakeString("Label", Utf8String("none"));
    }
    void OnUnparsedText() override { ParseCustomRecords(schema, 3); }
    ConfigEntry schema[3];
  };
  WithRecords config;
  // Two <Item> lines give two records. In the second, Label follows Id directly and is taken as
  // the next name, so Id keeps its default 0. Stray is not in the schema and is dropped, as the
  // written text below shows.
  config.ParseText(
      Utf8String("A 2\r\n<CUSTOM CONFIGURATION>\r\n<Item>\r\nId 5\r\nLabel first\r\n"
                 "<Item>\r\nId Label second\r\nStray 3\r\n"));
  ASSERT_EQ(config.GetRecords().size(), 2u);
  const auto& first = config.GetRecords().front()->Entries();
  const auto& second = config.GetRecords().back()->Entries();
  EXPECT_EQ(first[1].GetUint(), 5u);
  EXPECT_STREQ(first[2].GetText().CStr(), "first");
  EXPECT_EQ(second[1].GetUint(), 0u);  // a name where the value should be: no value
  EXPECT_STREQ(second[2].GetText().CStr(), "second");

  Utf8String text;
  ASSERT_EQ(config.WriteOwnText(text), CONFIG_RESULT_OK);
  EXPECT_STREQ(text.CStr(),
               "\r\n<Head>\r\nA\t2\r\n\r\n<CUSTOM CONFIGURATION>\r\n"
               "\r\n<Item>\r\nId\t5\r\nLabel\tfirst\r\n"
               "\r\n<Item>\r\nId\t0\r\nLabel\tsecond\r\n");
  // The reference named first points into the record removed here, so it must not be used after
  // this call.
  config.RemoveRecord(config.GetRecords().front().get());
  EXPECT_EQ(config.GetRecords().size(), 1u);
}

TEST(ConfigFile, CopyValuesFromTakesTypedEntriesIntoValueSlotsOnly) {
  ConfigFile target(5), source(5);
  Define(target);
  source.SetEntry(0, ConfigEntry::MakeSection("<Other>"));
  source.SetEntry(1, ConfigEntry::MakeUint("A", 8, 0, 9));
  // The target has nothing defined in slot 4, so this typed source entry is not taken over:
  // copying fills existing value slots and never adds keys.
  source.SetEntry(4, ConfigEntry::MakeUint("D", 8, 0, 9));
  target.CopyValuesFrom(source);
  EXPECT_STREQ(target.GetEntry(0).GetName(), "<Head>");  // a section slot is not a value slot
  EXPECT_EQ(target.GetEntry(1).GetUint(), 8u);
  // Only the value crosses over; the entry stays owned by the target, so its later changes are
  // still reported there.
  EXPECT_EQ(target.GetEntry(1).GetOwner(), &target);
  EXPECT_STREQ(target.GetEntry(3).GetText().CStr(), "c");  // the source's slot is empty
  EXPECT_EQ(target.GetEntry(4).GetType(), CONFIG_ENTRY_EMPTY);
}

}  // namespace
}  // namespace orvyn::foundation
