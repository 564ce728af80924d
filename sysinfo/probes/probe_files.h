#pragma once
// Reading the system's text files under a root folder: "/" on the machine, a fixture tree in
// tests. Every probe reads through here, so a test can stand a small tree in for /proc and /sys.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvyn::sysinfo {

class ProbeFiles {
 public:
  explicit ProbeFiles(std::string root = "/");

  // The root joined with an absolute system path ("/proc/meminfo").
  std::string Path(std::string_view systemPath) const;
  std::optional<std::string> Read(std::string_view systemPath) const;
  // The first line, without its line end and surrounding blanks; empty when unreadable.
  std::string ReadLine(std::string_view systemPath) const;
  // The names in a folder, sorted; empty when it cannot be listed.
  std::vector<std::string> List(std::string_view systemPath) const;
  // Where a link points, as written in it.
  std::optional<std::string> ReadLink(std::string_view systemPath) const;

 private:
  std::string m_root;
};

// Blanks, tabs and line ends removed from both ends.
std::string Trim(std::string_view text);

}  // namespace orvyn::sysinfo
