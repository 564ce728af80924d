#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/files/tests/test_support.h"
#include "foundation/text/utf8_string.h"
#include "testsupport/test_files.h"
#include "testsupport/utf8_path.h"
#include "tools/patchgen/zipatch_builder.h"

namespace orvyn::patch::testing {

using tools::Bytes;

// The files module's own helpers: a temporary folder removed with everything in it, whole-file
// text reads and writes, and a presence test that does not follow links.
using foundation::testing::Exists;
using foundation::testing::ReadText;
using foundation::testing::TempDir;
using foundation::testing::WriteText;

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  testsupport::WriteText(
      path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Makes a symbolic link to a folder or a file (which need not exist); false where the system
// refuses one (Windows without the right to make links).
inline bool MakeLink(const std::string& target, const std::string& link) {
  std::error_code error;
  if (std::filesystem::is_directory(testsupport::Utf8Path(target)))
    std::filesystem::create_directory_symlink(testsupport::Utf8Path(target),
                                              testsupport::Utf8Path(link), error);
  else
    std::filesystem::create_symlink(testsupport::Utf8Path(target), testsupport::Utf8Path(link),
                                    error);
  return !error;
}

// The path with the separators this module writes.
inline std::string ForwardSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

inline constexpr const char* kNoLinksHere = "this system makes no symbolic links for this user";

// What another program may do to the game folder at any moment: moves root/relative aside (to
// root/relative + ".moved") and puts in its place a link to the same entry below the other
// folder. False when no link could be made.
inline bool SwapForLink(const std::string& root, const std::string& relative,
                        const std::string& other) {
  std::error_code error;
  std::filesystem::rename(testsupport::Utf8Path(root + "/" + relative),
                          testsupport::Utf8Path(root + "/" + relative + ".moved"), error);
  return !error && MakeLink(other + "/" + relative, root + "/" + relative);
}

// Every entry below a folder with its content (links as "-> target"; a long content as its
// length and a digest of it), to see that nothing in it changed.
inline std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> entries;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(testsupport::Utf8Path(root))) {
    std::string content = entry.is_symlink()
                              ? "-> " + testsupport::Utf8Text(std::filesystem::read_symlink(entry))
                          : entry.is_directory() ? "/"
                                                 : ReadText(testsupport::Utf8Text(entry.path()));
    if (content.size() > 64)
      content = std::to_string(content.size()) + " bytes, digest " +
                std::to_string(std::hash<std::string>()(content));
    entries[testsupport::Utf8Text(
        std::filesystem::relative(entry.path(), testsupport::Utf8Path(root)))] = content;
  }
  return entries;
}

inline Bytes ReadBytes(const std::string& path) {
  const std::string text = ReadText(path);
  return Bytes(text.begin(), text.end());
}

inline Bytes Pattern(size_t length, uint32_t seed) {
  Bytes out(length);
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < length; ++i) {
    x = x * 1103515245u + 12345u;
    out[i] = static_cast<uint8_t>(x >> 16);
  }
  return out;
}

inline Bytes FromHex(const std::string& hex) {
  Bytes out;
  std::string digits;
  for (char c : hex) {
    if (std::isxdigit(static_cast<unsigned char>(c)))
      digits.push_back(c);
  }
  for (size_t i = 0; i + 1 < digits.size(); i += 2) {
    out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return out;
}

}  // namespace orvyn::patch::testing
