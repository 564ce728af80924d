#pragma once
// A fresh folder under the system's temporary folder for one test, removed with everything in it
// when the test is over (folders the test made read-only included).

#include <cstddef>
#include <string>
#include <string_view>

namespace orvyn::testsupport {

class TempFolder {
 public:
  // The folder is named "<prefix>-XXXXXX", so one left behind by a crash tells whose it was. A
  // folder that cannot be made ends the program: no test could run without it.
  explicit TempFolder(const std::string& prefix = "orvyn-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // A prefix that gives the folder a path of `bytes` bytes in UTF-8, for tests of paths too long
  // for a field: mostly Japanese letters (three bytes and one UTF-16 unit each), so that the
  // system's own paths stay short. The shortest prefix reachable when `bytes` is too small.
  static std::string PrefixForRootOf(size_t bytes);

  const std::string& Root() const { return m_root; }
  // Root() + "/" + relative.
  std::string Path(const std::string& relative) const { return m_root + "/" + relative; }
  std::string operator/(const std::string& relative) const { return Path(relative); }
  // Whole files below the folder (WriteText and ReadText of test_files.h).
  void Write(const std::string& relative, std::string_view bytes) const;
  std::string Read(const std::string& relative) const;

 private:
  std::string m_root;
};

}  // namespace orvyn::testsupport
