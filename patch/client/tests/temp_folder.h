/*
 * Gives a test a directory of its own for as long as the object lives: the constructor creates it,
 * the destructor deletes the tree, and the static helpers write and read whole files as raw bytes.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace orvyn::patch::testing {

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp replaces the X characters in place, so it needs the string's own buffer. If it
    // fails, m_path stays empty and the destructor removes nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvyn-patch-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr)
      m_path = pattern;
  }
  ~TempFolder() {
    // Taking the error here keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    if (!m_path.empty())
      std::filesystem::remove_all(m_path, error);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return m_path; }
  std::string operator/(const std::string& name) const { return m_path + "/" + name; }

  static void Write(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string m_path;
};

}  // namespace orvyn::patch::testing
