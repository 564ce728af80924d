/*
 * Takes a listener off its configuration's list when it is destroyed while still registered.
 */
#include "foundation/config/config_listener.h"

#include "foundation/config/config_file.h"

namespace orvyn::foundation {

ConfigListener::~ConfigListener() {
  if (m_owner != nullptr)
    m_owner->RemoveListener(this);
}

}  // namespace orvyn::foundation
