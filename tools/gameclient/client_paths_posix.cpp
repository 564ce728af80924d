/*
 * Looks at the first character alone; an empty path is not absolute.
 */
#include "tools/gameclient/client_paths.h"

namespace orvyn::tools {

bool IsAbsolutePath(const std::string& path) {
  return !path.empty() && path.front() == '/';
}

}  // namespace orvyn::tools
