#pragma once
// A registry store of the test's own below a temporary folder (a folder on Linux, a key of its own
// on Windows).
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/system/registry.h"
#include "testsupport/temp_folder.h"
#include "testsupport/utf8_path.h"

namespace orvyn::installsupport {

using platform::Registry;
using platform::RegistryRoot;

class BrixRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { m_registry.emplace(m_base); }
  // On Windows the store is a key of the system's registry, which outlives the folder.
  void TearDown() override { RemoveKeyTree("SOFTWARE"); }

  // Removes the key with everything below it, through the registry itself on both systems.
  void RemoveKeyTree(const std::string& key) {
    for (const std::string& subkey : m_registry->ListSubkeys(RegistryRoot::LocalMachine, key))
      RemoveKeyTree(key + "\\" + subkey);
    m_registry->DeleteKey(RegistryRoot::LocalMachine, key);
  }
  bool Exists(const std::string& key) {
    return m_registry->KeyExists(RegistryRoot::LocalMachine, key);
  }

  testsupport::TempFolder m_folder{"brix-registry-test"};
  std::filesystem::path m_base{testsupport::Utf8Path(m_folder.Root())};
  std::optional<Registry> m_registry;
};

inline const std::string kProduct = "SOFTWARE\\Kestrel\\HALCYON - Tidewake";

}  // namespace orvyn::installsupport
