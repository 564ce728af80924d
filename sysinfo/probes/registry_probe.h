#pragma once
// What the report reads of the registry: the installed programs and the suite's product keys.
#include <string>
#include <vector>

#include "platform/system/registry.h"
#include "sysinfo/report/system_facts.h"

namespace orvyn::sysinfo {

inline constexpr char UNINSTALL_KEY[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr char PRODUCT_KEY_ROOT[] = "SOFTWARE\\Kestrel\\";
inline constexpr const char* ProductRegistryTitles[] = {
    "HALCYON - Tidewake",
    "HALCYON - Tidewake (Beta Version)",
    "HALCYON - Tidewake (Alpha Version)",
    "HALCYON - Tidewake (Monitor)",
};

// Whether a text value fits the 260-byte buffer the values are read into (129 UTF-16 units and
// the terminator); one that does not counts as unreadable.
bool FitsValueBuffer(const std::string& utf8);

struct UninstallScan {
  std::vector<Utf8String> names;
  std::vector<InstalledProductEntry> products;
};
// Every uninstall entry's display name; for names containing "HALCYON", the entry's install
// location as well.
UninstallScan ScanUninstallEntries(const platform::Registry& registry);

std::vector<ProductKeyFacts> ReadProductKeys(const platform::Registry& registry);

}  // namespace orvyn::sysinfo
