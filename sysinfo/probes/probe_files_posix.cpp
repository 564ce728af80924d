/*
 * Maps absolute system paths onto a root folder and turns failures into empty results instead of
 * exceptions of its own. Path is the one place where the root is joined, and Read, List and
 * ReadLink go through it, with ReadLine built on Read and Trim.
 */
#include "sysinfo/probes/probe_files.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

namespace orvyn::sysinfo {

ProbeFiles::ProbeFiles(std::string root) : m_root(std::move(root)) {
  // Trailing slashes go because system paths bring their own: "/" becomes an empty root, and
  // "/tmp/t/" with "/proc/stat" gives "/tmp/t/proc/stat".
  while (!m_root.empty() && m_root.back() == '/')
    m_root.pop_back();
}

std::string ProbeFiles::Path(std::string_view systemPath) const {
  return m_root + std::string(systemPath);
}

std::optional<std::string> ProbeFiles::Read(std::string_view systemPath) const {
  std::ifstream in(Path(systemPath), std::ios::binary);
  if (!in)
    return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad())
    return std::nullopt;
  return text;
}

std::string ProbeFiles::ReadLine(std::string_view systemPath) const {
  auto text = Read(systemPath);
  if (!text)
    return std::string();
  // Without a newline, find gives npos and substr takes the whole text.
  return Trim(std::string_view(*text).substr(0, text->find('\n')));
}

std::vector<std::string> ProbeFiles::List(std::string_view systemPath) const {
  std::vector<std::string> names;
  // The deleter closes the folder on every way out and is not run for a null handle.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(Path(systemPath).c_str()), ::closedir);
  if (!dir)
    return names;
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string name = entry->d_name;
    if (name != "." && name != "..")
      names.push_back(name);
  }
  // readdir promises no order. This is text order, so "10" comes before "9".
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> ProbeFiles::ReadLink(std::string_view systemPath) const {
  std::string buffer(4096, '\0');
  ssize_t length = ::readlink(Path(systemPath).c_str(), buffer.data(), buffer.size());
  // readlink cuts a long target without an error, so a completely filled buffer may be incomplete
  // and is refused; 4095 bytes is the longest target returned.
  if (length <= 0 || static_cast<size_t>(length) >= buffer.size())
    return std::nullopt;
  buffer.resize(static_cast<size_t>(length));
  return buffer;
}

std::string Trim(std::string_view text) {
  const char* blanks = " \t\r\n";
  size_t start = text.find_first_not_of(blanks);
  // Text of blanks alone must stop here, since substr with npos as its start would throw.
  if (start == std::string_view::npos)
    return std::string();
  size_t end = text.find_last_not_of(blanks);
  return std::string(text.substr(start, end - start + 1));
}

}  // namespace orvyn::sysinfo
