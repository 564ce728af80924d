/*
 * Keeps the wrapper in use behind one atomic pointer, where null stands for a shared do-nothing
 * instance.
 */
#include "platform/wrapper/wrapper_entry_points.h"

#include <atomic>

namespace orvyn::platform {
namespace {

WrapperEntryPoints& AbsentWrapper() {
  static WrapperEntryPoints absent;
  return absent;
}

std::atomic<WrapperEntryPoints*> g_current{nullptr};

}  // namespace

WrapperEntryPoints& CurrentWrapper() {
  WrapperEntryPoints* current = g_current.load();
  return current ? *current : AbsentWrapper();
}

ScopedWrapper::ScopedWrapper(WrapperEntryPoints& replacement)
    : m_previous(g_current.exchange(&replacement)) {}

// Nested scopes must end in reverse order, since each puts back the pointer it found.
ScopedWrapper::~ScopedWrapper() {
  g_current.store(m_previous);
}

}  // namespace orvyn::platform
