/*
 * Collects installed programs and product keys from the local machine registry. Text values pass
 * through ReadFittingString, so a missing value and one too long for the buffer look the same to
 * the scan. ReadProductKeys reads only numbers and does so in its own registry view.
 */
#include "sysinfo/probes/registry_probe.h"

namespace orvyn::sysinfo {
namespace {

using platform::RegistryRoot;

// Counted in UTF-16 units with the terminator: 260 bytes at two bytes a unit.
constexpr size_t kValueBufferUnits = 130;

std::optional<std::string> ReadFittingString(const platform::Registry& registry,
                                             const std::string& key, const char* name) {
  auto value = registry.ReadString(RegistryRoot::LocalMachine, key, name);
  if (!value || !FitsValueBuffer(*value))
    return std::nullopt;
  return value;
}

}  // namespace

bool FitsValueBuffer(const std::string& utf8) {
  std::u16string wide;
  // The length is taken after conversion because UTF-8 bytes would overcount: an accented letter
  // of two bytes is one unit.
  Utf8String(utf8.c_str()).ToWideString(wide);
  return wide.size() + 1 <= kValueBufferUnits;
}

UninstallScan ScanUninstallEntries(const platform::Registry& registry) {
  UninstallScan scan;
  for (const auto& subkey : registry.ListSubkeys(RegistryRoot::LocalMachine, UNINSTALL_KEY)) {
    std::string key = std::string(UNINSTALL_KEY) + "\\" + subkey;
    auto name = ReadFittingString(registry, key, "DisplayName");
    // An entry without a usable display name is left out entirely, even if it has an install
    // location.
    if (!name)
      continue;
    scan.names.push_back(Utf8String(name->c_str()));
    // The match is case-sensitive and may fall anywhere in the name.
    if (name->find("HALCYON") == std::string::npos)
      continue;
    // Without a usable location the program stays in names but gets no product entry.
    if (auto location = ReadFittingString(registry, key, "InstallLocation"))
      scan.products.push_back({Utf8String(name->c_str()), Utf8String(location->c_str())});
  }
  return scan;
}

std::vector<ProductKeyFacts> ReadProductKeys(const platform::Registry& machine) {
  // The product keys are kept in the 32-bit view.
  const platform::Registry registry = machine.InView(platform::RegistryView::Bits32);
  std::vector<ProductKeyFacts> keys;
  for (const char* title : ProductRegistryTitles) {
    std::string key = std::string(PRODUCT_KEY_ROOT) + title;
    ProductKeyFacts facts;
    facts.title = title;
    if (registry.KeyExists(RegistryRoot::LocalMachine, key)) {
      facts.language = registry.ReadDword(RegistryRoot::LocalMachine, key, "Language");
      facts.region = registry.ReadDword(RegistryRoot::LocalMachine, key, "Region");
    }
    // A title whose key is absent still gets an entry, so the result follows ProductRegistryTitles
    // one for one.
    keys.push_back(facts);
  }
  return keys;
}

}  // namespace orvyn::sysinfo
