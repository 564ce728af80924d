#pragma once
// Test paths are UTF-8 text on both systems; std::filesystem would read a narrow string as the
// ANSI code page on Windows.

#include <filesystem>
#include <string>

namespace orvyn::testsupport {

inline std::filesystem::path Utf8Path(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string Utf8Text(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// With forward slashes on both systems.
inline std::string GenericUtf8Text(const std::filesystem::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace orvyn::testsupport
