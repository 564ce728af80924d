#include "platform/process/wine_start_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>

#include "platform/core/environment.h"

namespace orvyn::platform {
namespace {

// A path as the started program will see it: a relative one is the working folder's.
std::string InFolder(const std::string& path, const std::string& workingFolder) {
  return path.front() == '/' || workingFolder.empty() ? path : workingFolder + "/" + path;
}

// The file a bare name stands for, found as posix_spawnp finds it once in the working folder: the
// first regular file of that name that may be run, in PATH's order (an empty entry is the current
// folder).
std::optional<std::string> FoundOnPath(const std::string& name, const std::string& workingFolder) {
  const std::string path = GetEnvironmentValue("PATH").value_or("/bin:/usr/bin");
  std::string_view rest = path;
  for (;;) {
    const size_t colon = rest.find(':');
    const std::string_view entry = rest.substr(0, colon);
    const std::string candidate =
        (entry.empty() ? std::string(".") : std::string(entry)) + "/" + name;
    const std::string seen = InFolder(candidate, workingFolder);
    struct stat info {};
    if (::stat(seen.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(seen.c_str(), X_OK) == 0)
      return candidate;
    if (colon == std::string_view::npos)
      return std::nullopt;
    rest.remove_prefix(colon + 1);
  }
}

}  // namespace

bool IsWindowsProgram(const std::string& path) {
  // Never waits on a pipe or a device that the path might name: only a file is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0)
    return false;
  struct stat info {};
  char magic[2] = {};
  ssize_t got = 0;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    do {
      got = ::pread(fd, magic, sizeof(magic), 0);
    } while (got < 0 && errno == EINTR);
  }
  ::close(fd);
  return got == 2 && magic[0] == 'M' && magic[1] == 'Z';
}

std::vector<std::string> StartArguments(const std::vector<std::string>& argv,
                                        const std::string& workingFolder) {
  if (argv.empty() || argv.front().empty())
    return argv;
  const std::string& program = argv.front();
  std::string file = program;
  if (program.find('/') == std::string::npos) {
    const std::optional<std::string> found = FoundOnPath(program, workingFolder);
    if (!found)
      return argv;
    file = *found;
  }
  if (!IsWindowsProgram(InFolder(file, workingFolder)))
    return argv;
  // An unset or empty value leaves `wine` to PATH; when neither can be found, the start fails as
  // a missing program's does.
  std::string wine = GetEnvironmentValue(WINE_VARIABLE).value_or("");
  if (wine.empty())
    wine = "wine";
  std::vector<std::string> started;
  started.reserve(argv.size() + 1);
  started.push_back(std::move(wine));
  started.push_back(file);
  started.insert(started.end(), argv.begin() + 1, argv.end());
  return started;
}

}  // namespace orvyn::platform
