/*
 * Supplies the answer of a store that cannot move files aside: false, with nothing touched.
 */
#include "foundation/config/config_store.h"

namespace orvyn::foundation {

bool ConfigStore::SetAside(const std::u16string& /*path*/) {
  return false;
}

}  // namespace orvyn::foundation
