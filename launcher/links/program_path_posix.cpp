/*
 * Lets the kernel follow the links, with realpath for a file and /proc for a process, so both give
 * comparable texts, and turns each failure into an empty string.
 */
#include "launcher/links/program_path.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

namespace orvyn::launcher {

std::string ResolvedProgramPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr)
    return {};
  return resolved;
}

std::string ProgramOfRunningProcess(pid_t process) {
  char target[PATH_MAX];
  const std::string link = "/proc/" + std::to_string(process) + "/exe";
  // readlink writes no terminator, so the returned length alone marks the end.
  const ssize_t length = ::readlink(link.c_str(), target, sizeof(target) - 1);
  if (length <= 0)
    return {};
  return std::string(target, static_cast<size_t>(length));
}

}  // namespace orvyn::launcher
