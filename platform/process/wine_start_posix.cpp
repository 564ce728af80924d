#include "platform/process/wine_start_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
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

// Up to `size` bytes of the file at `offset`; never waits on a pipe or a device that the path might
// name: only a regular file is read.
std::string ReadFileBytes(const std::string& path, off_t offset, size_t size) {
  std::string bytes(size, '\0');
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0)
    return {};
  struct stat info {};
  ssize_t got = 0;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    do {
      got = ::pread(fd, bytes.data(), size, offset);
    } while (got < 0 && errno == EINTR);
  }
  ::close(fd);
  bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return bytes;
}

uint32_t LittleEndian(const std::string& bytes, size_t at, size_t width) {
  uint32_t value = 0;
  for (size_t i = width; i-- > 0;)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The loader for a Windows program when ORVYN_WINE names none.
std::string DefaultWine(const std::string& program) {
  if (!IsWindows64BitProgram(program))
    return "wine";
  if (FoundOnPath("wine64", ""))
    return "wine64";
  constexpr const char* kDebianWine64 = "/usr/lib/wine/wine64";
  return ::access(kDebianWine64, X_OK) == 0 ? kDebianWine64 : "wine";
}

}  // namespace

bool IsWindowsProgram(const std::string& path) {
  return ReadFileBytes(path, 0, 2) == "MZ";
}

bool IsWindows64BitProgram(const std::string& path) {
  constexpr uint32_t kMachineAmd64 = 0x8664;
  const std::string dos = ReadFileBytes(path, 0, 64);
  if (dos.size() < 64 || dos.compare(0, 2, "MZ") != 0)
    return false;
  const std::string pe = ReadFileBytes(path, LittleEndian(dos, 60, 4), 6);
  return pe.size() == 6 && pe.compare(0, 4, std::string("PE\0\0", 4)) == 0 &&
         LittleEndian(pe, 4, 2) == kMachineAmd64;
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
  // An unset or empty value leaves the loader to its default; when none can be found, the start
  // fails as a missing program's does.
  std::string wine = GetEnvironmentValue(WINE_VARIABLE).value_or("");
  if (wine.empty())
    wine = DefaultWine(InFolder(file, workingFolder));
  std::vector<std::string> started;
  started.reserve(argv.size() + 1);
  started.push_back(std::move(wine));
  started.push_back(file);
  started.insert(started.end(), argv.begin() + 1, argv.end());
  return started;
}

}  // namespace orvyn::platform
