#include "testsupport/processes.h"

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace orvyn::testsupport {

namespace fs = std::filesystem;

namespace {

// Each running process: its id and its folder below /proc.
template <typename Visit>
void ForEachProcess(const Visit& visit) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos)
      visit(static_cast<pid_t>(std::stol(name)), entry.path());
  }
}

// The file of the program the process runs; empty when it cannot be read.
fs::path ProgramOf(const fs::path& process) {
  std::error_code error;
  const fs::path program = fs::read_symlink(process / "exe", error);
  return error ? fs::path() : program;
}

// The process's parent; 0 when it cannot be read.
pid_t ParentOf(const fs::path& process) {
  std::ifstream statFile(process / "stat");
  const std::string stat((std::istreambuf_iterator<char>(statFile)),
                         std::istreambuf_iterator<char>());
  // "pid (name) state ppid ...": the name may hold blanks and parentheses of its own.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos)
    return 0;
  std::istringstream fields(stat.substr(close + 1));
  std::string state;
  pid_t parent = 0;
  return fields >> state >> parent ? parent : 0;
}

}  // namespace

std::vector<pid_t> ProcessesRunningFrom(const std::string& folder, const std::string& except) {
  // The separator keeps "/tmp/run-ab" from matching programs of "/tmp/run-abc".
  const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  std::vector<pid_t> found;
  ForEachProcess([&](pid_t pid, const fs::path& process) {
    const std::string program = ProgramOf(process).string();
    if (!program.empty() && program.rfind(prefix, 0) == 0 && program != except)
      found.push_back(pid);
  });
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
  ForEachProcess([&](pid_t pid, const fs::path& process) {
    if (ParentOf(process) != parent)
      return;
    const fs::path program = ProgramOf(process);
    if (!program.empty() && program.filename().string().rfind(namePrefix, 0) == 0)
      found.push_back(pid);
  });
  return found;
}

}  // namespace orvyn::testsupport
