#pragma once
// The wait cursor (IDC_WAIT) over a window while long work runs on its UI thread (which then draws
// nothing else); the previous cursor comes back when the object goes.
#include <memory>

#include "platform/ui/messages.h"

namespace orvyn::platform {

class ScopedWaitCursor {
 public:
  // Nothing happens for a window without an on-screen part.
  explicit ScopedWaitCursor(WindowHandle window);
  ~ScopedWaitCursor();
  ScopedWaitCursor(const ScopedWaitCursor&) = delete;
  ScopedWaitCursor& operator=(const ScopedWaitCursor&) = delete;

 private:
  struct Shown;
  std::unique_ptr<Shown> m_shown;
};

}  // namespace orvyn::platform
