#include "testsupport/processes.h"

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace orvyn::testsupport {

namespace fs = std::filesystem;

std::vector<pid_t> ProcessesRunningFrom(const std::string& folder, const std::string& except) {
  // The separator keeps "/tmp/run-ab" from matching programs of "/tmp/run-abc".
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::error_code linkError;
    const fs::path program = fs::read_symlink(entry.path() / "exe", linkError);
    if (!linkError && program.string().rfind(prefix, 0) == 0 && program.string() != except)
      found.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return found;
}

void KillProcessesRunningFrom(const std::string& folder) {
  for (pid_t pid : ProcessesRunningFrom(folder))
    ::kill(pid, SIGKILL);
}

uint64_t PeakResidentKiB(pid_t process) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0)
      return std::strtoull(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

std::vector<pid_t> ChildProcesses(pid_t parent, const std::string& namePrefix) {
  std::vector<pid_t> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::ifstream statFile(entry.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // "pid (name) state ppid ...": the name may hold blanks and parentheses of its own.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
      continue;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    pid_t ppid = 0;
    if (!(fields >> state >> ppid) || ppid != parent)
      continue;
    std::error_code linkError;
    const fs::path program = fs::read_symlink(entry.path() / "exe", linkError);
    if (!linkError && program.filename().string().rfind(namePrefix, 0) == 0)
      found.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return found;
}

}  // namespace orvyn::testsupport
