/*
 * Destroying a listener or waiter first takes it out of the manager that still lists it; a null
 * manager means it is in no list.
 */
#include "sheets/library/sheet_listeners.h"

#include "sheets/library/sheet_manager.h"

namespace orvyn::sheets {

SheetLanguageListener::~SheetLanguageListener() {
  if (m_manager != nullptr)
    m_manager->RemoveListener(this);
}

SheetReloadListener::~SheetReloadListener() {
  if (m_manager != nullptr)
    m_manager->RemoveListener(this);
}

SheetLoadWaiter::~SheetLoadWaiter() {
  if (m_manager != nullptr)
    m_manager->RemoveLoadWaiter(this);
}

}  // namespace orvyn::sheets
