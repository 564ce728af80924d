/*
 * Adds and removes one named subkey of the maker key, and drops the maker key itself once it is
 * empty. Both operations build the path through the same helper, so they address the same key.
 * Removal takes its decisions from a listing made before anything is deleted.
 */
#include "installsupport/brixkey/brix_registry.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/win32_error.h"

namespace orvyn::installsupport {
namespace {

constexpr platform::RegistryRoot kRoot = platform::RegistryRoot::LocalMachine;

std::string SubkeyPath(std::string_view name) {
  std::string path(MAKER_KEY);
  path += '\\';
  path += name;
  return path;
}

}  // namespace

int CreateBrixRegistry(platform::Registry& registry, std::string_view name) {
  return registry.CreateKey(kRoot, SubkeyPath(name)) ? 1 : -1;
}

int DeleteBrixRegistry(platform::Registry& registry, std::string_view name) {
  size_t subkeys = 0;
  size_t values = 0;
  bool present = false;
  if (registry.CreateKey(kRoot, MAKER_KEY)) {
    std::vector<std::string> names = registry.ListSubkeys(kRoot, MAKER_KEY);
    subkeys = names.size();
    present = std::find(names.begin(), names.end(), name) != names.end();
    values = registry.ListValues(kRoot, MAKER_KEY).size();
  }
  // The store refuses a key that still has subkeys, as the system does, with access denied.
  if (present) {
    if (!registry.DeleteKey(kRoot, SubkeyPath(name)))
      return -platform::ERROR_ACCESS_DENIED;
    // The count predates the deletion: two listed subkeys leave one, so the maker key stays.
    --subkeys;
  }
  if (subkeys != 0 || values != 0)
    return 0;
  registry.DeleteKey(kRoot, MAKER_KEY);
  // Existence decides the result, not what DeleteKey returned.
  return registry.KeyExists(kRoot, MAKER_KEY) ? -platform::ERROR_ACCESS_DENIED : 1;
}

}  // namespace orvyn::installsupport
