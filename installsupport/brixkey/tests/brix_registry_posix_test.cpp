#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "installsupport/brixkey/brix_registry.h"
#include "installsupport/brixkey/tests/brix_registry_fixture.h"

// The Linux store's own ways to fail: folders that may not be changed, and names that would lead
// out of the store's folder.
namespace orvyn::installsupport {
namespace {

TEST_F(BrixRegistryTest, MakerKeyThatCannotBeRemovedIsAnError) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "the root user removes folders whatever their modes";
  Registry& registry = *m_registry;
  ASSERT_EQ(CreateBrixRegistry(registry, "HALCYON - Tidewake"), 1);
  // The maker key's folder may no longer be changed: its subkey cannot go.
  std::filesystem::permissions(
      m_base / "HKLM" / "SOFTWARE" / "Kestrel",
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_LT(DeleteBrixRegistry(registry, "HALCYON - Tidewake"), 0);
  EXPECT_TRUE(Exists("SOFTWARE\\Kestrel"));
}

TEST_F(BrixRegistryTest, NamesThatWouldLeaveTheStoreAreRefused) {
  Registry& registry = *m_registry;
  EXPECT_EQ(CreateBrixRegistry(registry, "..\\..\\escape"), -1);
  EXPECT_FALSE(std::filesystem::exists(m_base / "HKLM" / "escape"));
}

// Values of the types the store itself never writes, left beside the product key by another
// program: the maker key holds other data then, and stays.
TEST_F(BrixRegistryTest, AValueOfAnyTypeKeepsTheMakerKey) {
  for (const char* file : {"Blob.REG_BINARY", "Where.REG_EXPAND_SZ", "List.REG_MULTI_SZ",
                           "Big.REG_QWORD", "@.REG_NONE"}) {
    SCOPED_TRACE(file);
    RemoveKeyTree("SOFTWARE\\Kestrel");
    ASSERT_EQ(CreateBrixRegistry(*m_registry, "HALCYON - Tidewake"), 1);
    std::ofstream(m_base / "HKLM" / "SOFTWARE" / "Kestrel" / file) << "data";

    EXPECT_EQ(DeleteBrixRegistry(*m_registry, "HALCYON - Tidewake"), 0);
    EXPECT_FALSE(Exists(kProduct));
    EXPECT_TRUE(Exists("SOFTWARE\\Kestrel"));
  }
}

}  // namespace
}  // namespace orvyn::installsupport
