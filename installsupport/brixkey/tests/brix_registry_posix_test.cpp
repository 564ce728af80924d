#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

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

}  // namespace
}  // namespace orvyn::installsupport
