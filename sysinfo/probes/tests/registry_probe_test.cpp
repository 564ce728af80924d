#include "sysinfo/probes/registry_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sysinfo/testing/fixture_tree.h"
#include "sysinfo/testing/text_of.h"
#include "testsupport/utf8_path.h"

namespace orvyn::sysinfo {
namespace {

using platform::Registry;
using platform::RegistryRoot;

using testing::Text;

TEST(ScanUninstallEntries, NamesAndTheSuitesInstallLocations) {
  testing::FixtureTree tree;
  Registry registry(testsupport::Utf8Path(tree.Path("registry")));
  const std::string uninstall = UNINSTALL_KEY;
  registry.WriteString(RegistryRoot::LocalMachine, uninstall + "\\A", "DisplayName", "Archiver");
  registry.CreateKey(RegistryRoot::LocalMachine, uninstall + "\\B");  // no name
  registry.WriteString(RegistryRoot::LocalMachine, uninstall + "\\C", "DisplayName",
                       "HALCYON - Tidewake");
  registry.WriteString(RegistryRoot::LocalMachine, uninstall + "\\C", "InstallLocation",
                       "/opt/halcyon");
  // A suite entry without its location is listed by name only.
  registry.WriteString(RegistryRoot::LocalMachine, uninstall + "\\D", "DisplayName",
                       "HALCYON - Tidewake (Beta Version)");
  // A name longer than the value buffer is not read.
  registry.WriteString(RegistryRoot::LocalMachine, uninstall + "\\E", "DisplayName",
                       std::string(130, 'x'));
  registry.WriteString(RegistryRoot::LocalMachine, uninstall + "\\F", "DisplayName",
                       std::string(129, 'y'));
  registry.WriteString(RegistryRoot::LocalMachine, uninstall + "\\G", "DisplayName", "");
  // The word is matched with its case.
  registry.WriteString(RegistryRoot::LocalMachine, uninstall + "\\H", "DisplayName",
                       "halcyon clock");
  registry.WriteString(RegistryRoot::LocalMachine, uninstall + "\\H", "InstallLocation", "/x");

  UninstallScan scan = ScanUninstallEntries(registry);
  std::vector<std::string> names;
  for (const auto& name : scan.names)
    names.push_back(Text(name));
  EXPECT_EQ(names, (std::vector<std::string>{"Archiver", "HALCYON - Tidewake",
                                             "HALCYON - Tidewake (Beta Version)",
                                             std::string(129, 'y'), "", "halcyon clock"}));
  ASSERT_EQ(scan.products.size(), 1u);
  EXPECT_EQ(Text(scan.products[0].displayName), "HALCYON - Tidewake");
  EXPECT_EQ(Text(scan.products[0].installLocation), "/opt/halcyon");
}

TEST(ReadProductKeys, EachTitleInOrderWithWhatCouldBeRead) {
  testing::FixtureTree tree;
  Registry registry(testsupport::Utf8Path(tree.Path("registry")));
  registry.WriteDword(RegistryRoot::LocalMachine, "SOFTWARE\\Kestrel\\HALCYON - Tidewake",
                      "Language", 1);
  registry.WriteDword(RegistryRoot::LocalMachine, "SOFTWARE\\Kestrel\\HALCYON - Tidewake", "Region",
                      3);
  registry.WriteDword(RegistryRoot::LocalMachine, "SOFTWARE\\Kestrel\\HALCYON - Tidewake (Monitor)",
                      "Language", 0xFFFFFFFF);
  registry.WriteString(RegistryRoot::LocalMachine,
                       "SOFTWARE\\Kestrel\\HALCYON - Tidewake (Monitor)", "Region", "2");
  auto keys = ReadProductKeys(registry);
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(Text(keys[0].title), "HALCYON - Tidewake");
  EXPECT_EQ(keys[0].language, 1u);
  EXPECT_EQ(keys[0].region, 3u);
  EXPECT_EQ(Text(keys[1].title), "HALCYON - Tidewake (Beta Version)");
  EXPECT_FALSE(keys[1].language);
  EXPECT_EQ(Text(keys[3].title), "HALCYON - Tidewake (Monitor)");
  EXPECT_EQ(keys[3].language, 0xFFFFFFFFu);
  EXPECT_FALSE(keys[3].region);  // a text value is not a number
}

}  // namespace
}  // namespace orvyn::sysinfo
