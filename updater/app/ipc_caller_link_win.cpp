/*
 * Keeps a wParam other than 0 and puts the updater's window in place of 0.
 */
#include "updater/app/ipc_caller_link.h"

namespace orvyn::updater {

platform::WParam IpcCallerLink::SentWParam(platform::WParam given,
                                           platform::WindowHandle updaterWindow) {
  return given != 0 ? given : static_cast<platform::WParam>(updaterWindow);
}

}  // namespace orvyn::updater
