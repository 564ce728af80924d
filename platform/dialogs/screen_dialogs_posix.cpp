#include "platform/dialogs/screen_dialogs.h"

#include <gtk/gtk.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <future>
#include <memory>

#include "platform/dialogs/screen_gtk.h"
#include "platform/ui/native_window.h"

namespace orvyn::platform::detail {
namespace {

struct Invocation {
  std::function<void()> work;
  std::promise<void> done;
};

gboolean RunInvocation(gpointer data) {
  auto* invocation = static_cast<Invocation*>(data);
  invocation->work();
  invocation->done.set_value();
  return G_SOURCE_REMOVE;
}

}  // namespace

const char PATH_SEPARATORS[] = "/";

bool OnMainThread() {
  return static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid();
}

bool ScreenAvailable() {
  return OnMainThread() && InitializeUi();
}

bool RunOnScreenThread(const std::function<void()>& work) {
  if (OnMainThread()) {
    if (!ScreenAvailable())
      return false;
    work();
    return true;
  }
  // GTK lives on the main thread; a box asked for elsewhere is shown there while this thread
  // waits, as a box of another thread waits for its answer on Windows.
  if (!IsUiInitialized())
    return false;
  Invocation invocation{work, {}};
  std::future<void> done = invocation.done.get_future();
  g_main_context_invoke(nullptr, RunInvocation, &invocation);
  done.wait();
  return true;
}

}  // namespace orvyn::platform::detail
