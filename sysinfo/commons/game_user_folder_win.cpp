/*
 * Gives the shared path code the backslash for its joins.
 */
#include "sysinfo/commons/game_user_folder.h"

namespace orvyn::sysinfo {

char16_t PathSeparator() {
  return u'\\';
}

}  // namespace orvyn::sysinfo
