/*
 * Exercises creation and removal of the product key through a registry store that the fixture sets
 * up for each test and empties afterwards. The tests check both the returned code and which keys
 * are left, since a code alone would not show that the wrong key went. One covers the plain round
 * trip, one runs a table of maker key contents, and one makes the removal fail.
 */
#include "installsupport/brixkey/brix_registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "installsupport/brixkey/tests/brix_registry_fixture.h"
#include "platform/core/win32_error.h"

namespace orvyn::installsupport {
namespace {

TEST_F(BrixRegistryTest, CreateThenDeleteRemovesTheMakerKey) {
  Registry& registry = *m_registry;
  EXPECT_EQ(CreateBrixRegistry(registry, "HALCYON - Tidewake"), 1);
  EXPECT_TRUE(Exists(kProduct));
  EXPECT_EQ(CreateBrixRegistry(registry, "HALCYON - Tidewake"), 1) << "an existing key is fine";
  EXPECT_EQ(DeleteBrixRegistry(registry, "HALCYON - Tidewake"), 1);
  EXPECT_FALSE(Exists(kProduct));
  EXPECT_FALSE(Exists("SOFTWARE\\Kestrel"));
  EXPECT_TRUE(Exists("SOFTWARE"));
}

TEST_F(BrixRegistryTest, MakerKeyStaysWhileSomethingElseIsInIt) {
  struct Case {
    const char* name;
    const char* otherKey;    // created beside, or nullptr
    const char* otherValue;  // written into the maker key, or nullptr
    const char* deleted;     // the name asked for
    int expected;
    bool productRemains;
  };
  const Case cases[] = {
      {"HALCYON - Tidewake", "Other Game", nullptr, "HALCYON - Tidewake", 0, false},
      {"HALCYON - Tidewake", nullptr, "Installed", "HALCYON - Tidewake", 0, false},
      // Names compare with their letter case: nothing is deleted.
      {"HALCYON - Tidewake", nullptr, nullptr, "halcyon - tidewake", 0, true},
      // Nothing there: the maker key made to look inside is removed again.
      {nullptr, nullptr, nullptr, "HALCYON - Tidewake", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deleted);
    // The rows share one store, and the first leaves "Other Game" behind; without this reset the
    // last row would find a subkey and get 0 instead of 1.
    RemoveKeyTree("SOFTWARE\\Kestrel");
    Registry& registry = *m_registry;
    if (c.name) {
      ASSERT_EQ(CreateBrixRegistry(registry, c.name), 1);
    }
    if (c.otherKey) {
      ASSERT_EQ(CreateBrixRegistry(registry, c.otherKey), 1);
    }
    if (c.otherValue) {
      ASSERT_TRUE(
          registry.WriteDword(RegistryRoot::LocalMachine, "SOFTWARE\\Kestrel", c.otherValue, 1));
    }
    EXPECT_EQ(DeleteBrixRegistry(registry, c.deleted), c.expected);
    EXPECT_EQ(Exists(kProduct), c.productRemains);
    // In this table 1 goes with a vanished maker key and 0 with one that stays.
    EXPECT_EQ(Exists("SOFTWARE\\Kestrel"), c.expected != 1);
  }
}

TEST_F(BrixRegistryTest, KeyThatCannotBeRemovedIsAnError) {
  Registry& registry = *m_registry;
  // The backslash in the name makes two levels, so the product key has a subkey of its own and the
  // store refuses to delete it.
  ASSERT_EQ(CreateBrixRegistry(registry, "HALCYON - Tidewake\\Nested"), 1);
  EXPECT_EQ(DeleteBrixRegistry(registry, "HALCYON - Tidewake"), -platform::ERROR_ACCESS_DENIED);
  EXPECT_TRUE(Exists(kProduct + "\\Nested"));
}

}  // namespace
}  // namespace orvyn::installsupport
