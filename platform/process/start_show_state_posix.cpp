/*
 * Gives the same constant every time and asks the system nothing.
 */
#include "platform/process/start_show_state.h"

namespace orvyn::platform {

int StartShowState() {
  return 1;
}

}  // namespace orvyn::platform
