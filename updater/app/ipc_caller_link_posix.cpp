/*
 * Passes the given wParam on unchanged and ignores the window.
 */
#include "updater/app/ipc_caller_link.h"

namespace orvyn::updater {

platform::WParam IpcCallerLink::SentWParam(platform::WParam given, platform::WindowHandle) {
  return given;
}

}  // namespace orvyn::updater
