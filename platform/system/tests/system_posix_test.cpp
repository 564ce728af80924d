/*
 * Covers what only the file-backed registry can meet, value files changed from outside, and asks
 * for the file system of real paths.
 */
#include "platform/system/registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/system/known_folders.h"
#include "testsupport/temp_folder.h"

namespace orvyn::platform {
namespace {

constexpr const char* kTestProductKey = "SOFTWARE\\Kestrel\\HALCYON - Tidewake";

class FileRegistryTest : public ::testing::Test {
 protected:
  testsupport::TempFolder m_folder{"registry-test"};
  std::filesystem::path m_base = m_folder.Root();
};

TEST_F(FileRegistryTest, MalformedDwordFilesAreNotValues) {
  Registry registry(m_base);
  ASSERT_TRUE(registry.WriteDword(RegistryRoot::LocalMachine, kTestProductKey, "Region", 7));
  // Spells out the store's layout, so it has to follow changes to the root folders or type
  // suffixes.
  auto file = m_base / "HKLM" / "SOFTWARE" / "Kestrel" / "HALCYON - Tidewake" / "Region.REG_DWORD";
  // Empty, a non-digit, one above the largest 32-bit value, and a sign; each must read as no
  // value.
  for (const char* text : {"", "12x", "4294967296", "-1"}) {
    SCOPED_TRACE(text);
    FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
    EXPECT_FALSE(registry.ReadDword(RegistryRoot::LocalMachine, kTestProductKey, "Region"));
  }
}

TEST(KnownFoldersTest, VolumesAreNamedByTheirFileSystem) {
  EXPECT_TRUE(GetVolumeFileSystemName("/"));
  // A path that does not exist gives nothing.
  EXPECT_FALSE(GetVolumeFileSystemName("/no/such/folder/here"));
}

}  // namespace
}  // namespace orvyn::platform
