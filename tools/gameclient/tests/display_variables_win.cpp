/*
 * Gives Windows callers an empty list, so their loops clear nothing.
 */
#include "tools/gameclient/tests/display_variables.h"

namespace orvyn::tools {

std::vector<const char*> DisplayVariables() {
  return {};
}

}  // namespace orvyn::tools
