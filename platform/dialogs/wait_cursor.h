#pragma once
// The wait cursor over a window while long work runs on its UI thread (which then draws nothing
// else); the previous cursor comes back when the object goes.
#include <cstdint>

#include "platform/ui/messages.h"

typedef struct _GdkWindow GdkWindow;
typedef struct _GdkCursor GdkCursor;

namespace orvyn::platform {

class ScopedWaitCursor {
 public:
  // Nothing happens for a window without an on-screen part.
  explicit ScopedWaitCursor(WindowHandle window);
  ~ScopedWaitCursor();
  ScopedWaitCursor(const ScopedWaitCursor&) = delete;
  ScopedWaitCursor& operator=(const ScopedWaitCursor&) = delete;

 private:
  GdkWindow* m_window = nullptr;
  GdkCursor* m_previous = nullptr;
};

}  // namespace orvyn::platform
