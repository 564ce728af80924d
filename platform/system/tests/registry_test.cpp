/*
 * Runs the same expectations against whichever registry the platform builds, through the public
 * class alone. Each test gets a new temporary folder as the base of its store, so it starts
 * without keys and never uses the registry of Registry::Default. The tests cover typed values, key
 * deletion, listing, refused names and the separation of stores.
 */
#include "platform/system/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "testsupport/temp_folder.h"
#include "testsupport/utf8_path.h"

namespace orvyn::platform {
namespace {

class RegistryTest : public ::testing::Test {
 protected:
  testsupport::TempFolder m_folder{"registry-test"};
  // Initialised from m_folder, which therefore has to be declared first.
  std::filesystem::path m_base = testsupport::Utf8Path(m_folder.Root());
};

constexpr const char* kProductKey = "SOFTWARE\\Kestrel\\HALCYON - Tidewake";

TEST_F(RegistryTest, ValuesRoundTripByType) {
  Registry registry(m_base);
  EXPECT_FALSE(registry.KeyExists(RegistryRoot::LocalMachine, kProductKey));
  ASSERT_TRUE(registry.WriteDword(RegistryRoot::LocalMachine, kProductKey, "Language", 2));
  ASSERT_TRUE(
      registry.WriteString(RegistryRoot::LocalMachine, kProductKey, "Path", "C:/Game Folder"));
  EXPECT_TRUE(registry.KeyExists(RegistryRoot::LocalMachine, kProductKey));
  // The two roots are separate trees: a key made in one does not appear in the other.
  EXPECT_FALSE(registry.KeyExists(RegistryRoot::CurrentUser, kProductKey));
  EXPECT_EQ(registry.ReadDword(RegistryRoot::LocalMachine, kProductKey, "Language"), 2u);
  EXPECT_EQ(registry.ReadString(RegistryRoot::LocalMachine, kProductKey, "Path"), "C:/Game Folder");
  // A value is only read as the type it was written with.
  EXPECT_FALSE(registry.ReadDword(RegistryRoot::LocalMachine, kProductKey, "Path"));
  EXPECT_FALSE(registry.ReadString(RegistryRoot::LocalMachine, kProductKey, "Language"));
  EXPECT_EQ(registry.GetValueType(RegistryRoot::LocalMachine, kProductKey, "Language"),
            RegistryValueType::Dword);

  // Writing the name again with another type replaces the value. With files, the two types are two
  // files, so this fails if WriteValue leaves the old one behind.
  ASSERT_TRUE(registry.WriteString(RegistryRoot::LocalMachine, kProductKey, "Language", "de"));
  EXPECT_FALSE(registry.ReadDword(RegistryRoot::LocalMachine, kProductKey, "Language"));
  EXPECT_TRUE(registry.DeleteValue(RegistryRoot::LocalMachine, kProductKey, "Language"));
  // One DeleteValue leaves no value of either type under the name.
  EXPECT_FALSE(registry.GetValueType(RegistryRoot::LocalMachine, kProductKey, "Language"));
  // Slashes and back-slashes name the same key.
  EXPECT_EQ(registry.ReadString(RegistryRoot::LocalMachine, "SOFTWARE/Kestrel/HALCYON - Tidewake",
                                "Path"),
            "C:/Game Folder");
}

TEST_F(RegistryTest, KeysAreDeletedOnlyWithoutSubkeys) {
  Registry registry(m_base);
  ASSERT_TRUE(registry.CreateKey(RegistryRoot::LocalMachine, "SOFTWARE\\Kestrel\\A\\B"));
  EXPECT_EQ(registry.ListSubkeys(RegistryRoot::LocalMachine, "SOFTWARE\\Kestrel\\A"),
            std::vector<std::string>{"B"});
  // A still holds B, so it is refused; deletion has to go from the innermost key outwards, as the
  // next two lines do.
  EXPECT_FALSE(registry.DeleteKey(RegistryRoot::LocalMachine, "SOFTWARE\\Kestrel\\A"));
  EXPECT_TRUE(registry.DeleteKey(RegistryRoot::LocalMachine, "SOFTWARE\\Kestrel\\A\\B"));
  EXPECT_TRUE(registry.DeleteKey(RegistryRoot::LocalMachine, "SOFTWARE\\Kestrel\\A"));
  EXPECT_FALSE(registry.KeyExists(RegistryRoot::LocalMachine, "SOFTWARE\\Kestrel\\A"));
}

TEST_F(RegistryTest, ValuesAreListedByName) {
  Registry registry(m_base);
  // Listing a key that does not exist gives an empty list, not an error.
  EXPECT_TRUE(registry.ListValues(RegistryRoot::LocalMachine, kProductKey).empty());
  ASSERT_TRUE(registry.WriteDword(RegistryRoot::LocalMachine, kProductKey, "Region", 1));
  ASSERT_TRUE(registry.WriteString(RegistryRoot::LocalMachine, kProductKey, "", "default"));
  ASSERT_TRUE(registry.WriteString(RegistryRoot::LocalMachine, kProductKey, "Path", "/games"));
  // A sub-key beside the values must stay out of their list.
  ASSERT_TRUE(registry.CreateKey(RegistryRoot::LocalMachine, std::string(kProductKey) + "\\Sub"));
  // Sorted by name whatever the order of writing: Region, the unnamed value and Path come back
  // with the empty name first.
  EXPECT_EQ(registry.ListValues(RegistryRoot::LocalMachine, kProductKey),
            (std::vector<std::string>{"", "Path", "Region"}));
  EXPECT_TRUE(registry.ListValues(RegistryRoot::LocalMachine, "SOFTWARE\\..\\x").empty());
}

TEST_F(RegistryTest, KeyAndValueNamesCannotLeaveTheStore) {
  Registry registry(m_base);
  // Parent steps within and alone, a "." component, and a newline, which is a control character.
  // One bad component refuses the whole path, though SOFTWARE itself is valid.
  for (const char* key : {"SOFTWARE\\..\\..\\etc", "..", "SOFTWARE\\.\\x", "SOFTWARE\\a\nb"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(registry.CreateKey(RegistryRoot::LocalMachine, key));
    EXPECT_FALSE(registry.WriteDword(RegistryRoot::LocalMachine, key, "v", 1));
  }
  // Value names refuse both separators, which in a key path would just split it; the last name
  // holds a tab.
  for (const char* name : {"..", "a/b", "a\\b", "tab\there"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(registry.WriteDword(RegistryRoot::LocalMachine, kProductKey, name, 1));
  }
}

TEST_F(RegistryTest, StoresOfTheirOwnNeverMeet) {
  // Two bases in one folder: with files they are sibling trees, on Windows two key names below the
  // same parent.
  Registry first(m_base / "first");
  Registry second(m_base / "second");
  ASSERT_TRUE(first.WriteDword(RegistryRoot::CurrentUser, kProductKey, "Region", 3));
  // Not even the key may show in the second store, so a shared tree would fail here before any
  // value is read.
  EXPECT_FALSE(second.KeyExists(RegistryRoot::CurrentUser, kProductKey));
  EXPECT_FALSE(second.ReadDword(RegistryRoot::CurrentUser, kProductKey, "Region"));
  // A store has one view.
  EXPECT_EQ(first.InView(RegistryView::Bits32)
                .ReadDword(RegistryRoot::CurrentUser, kProductKey, "Region"),
            3u);
}

}  // namespace
}  // namespace orvyn::platform
