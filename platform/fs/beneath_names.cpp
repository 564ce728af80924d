/*
 * Cuts a path at each '/' and gathers the pieces in order; after a refusal, names still holds
 * those before it.
 */
#include "platform/fs/beneath_names.h"

#include <cerrno>

namespace orvyn::platform::fs {

int NamesBeneath(const std::string& relative, bool (*isName)(const std::string&),
                 std::vector<std::string>& names) {
  names.clear();
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos)
      end = relative.size();
    std::string name = relative.substr(start, end - start);
    if (!name.empty()) {
      if (!isName(name))
        return EINVAL;
      names.push_back(std::move(name));
    }
    // For "a//b" start goes 0, 2, 3, then 5, which is past the size and ends the loop.
    start = end + 1;
  }
  return 0;
}

}  // namespace orvyn::platform::fs
