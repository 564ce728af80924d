#pragma once
// The installer's key under the maker key (HKEY_LOCAL_MACHINE\SOFTWARE\Kestrel\<name>), created at
// install and removed at uninstall together with the maker key once nothing else is left in it.
#include <string_view>

#include "platform/system/registry.h"

namespace orvyn::installsupport {

inline constexpr std::string_view MAKER_KEY = "SOFTWARE\\Kestrel";

// 1 when the key exists afterwards, -1 when it could not be created.
int CreateBrixRegistry(platform::Registry& registry, std::string_view name);

// Removes the subkey named exactly name (letter case counts) and then the maker key when it holds
// no other subkey and no value. 1 when the maker key is gone, 0 when it stays because something
// else remains in it, else a negated Win32 error: a key that could not be removed is never
// reported as removed.
int DeleteBrixRegistry(platform::Registry& registry, std::string_view name);

}  // namespace orvyn::installsupport
