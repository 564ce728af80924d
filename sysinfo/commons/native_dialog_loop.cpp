/*
 * Drives the dialog on the calling thread, with a fixed pause after each poll.
 */
#include "sysinfo/commons/native_dialog_loop.h"

namespace orvyn::sysinfo {

void RunNativeDialogLoop(platform::WrapperEntryPoints& wrapper, platform::WrapperItem dialog,
                         bool& done, platform::Sleeper& sleeper) {
  // On a zero answer there is nothing to poll or hide, and the flag keeps its value.
  if (wrapper.TGDlgDisplay(dialog, NATIVE_DIALOG_SHOW) == 0)
    return;
  while (!done) {
    if (wrapper.TGDlgProcess(dialog, 0) == 0)
      done = true;
    sleeper.SleepMs(NATIVE_DIALOG_POLL_MS);
  }
  wrapper.TGDlgDisplay(dialog, NATIVE_DIALOG_HIDE);
}

}  // namespace orvyn::sysinfo
