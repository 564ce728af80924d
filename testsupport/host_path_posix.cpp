/*
 * Hands the path back as given, since test and helper name files alike here.
 */
#include "testsupport/host_path.h"

namespace orvyn::testsupport {

std::string HostPath(const std::string& path) {
  return path;
}

}  // namespace orvyn::testsupport
