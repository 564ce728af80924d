#pragma once
// Operations on wide (UTF-16) paths of at most MAX_PATH_CHARS characters, handed out with '/'
// separators.
#include <cstdint>
#include <string>
#include <string_view>

namespace orvyn::foundation {

inline constexpr size_t MAX_PATH_CHARS = 260;

// 0 nothing, 1 a file, 2 a folder at the path.
int32_t GetPathKind(const std::u16string& path);

// Joins `more` onto `path` with one separator (as the shell's path join: leading separators of
// `more` are dropped); false when the result would not fit in MAX_PATH_CHARS.
bool PathAppend(std::u16string& path, std::u16string_view more);

struct PathHelper {
  // PathAppend, then every '\' of the whole path becomes '/'.
  static bool Append(std::u16string& path, std::u16string_view more);
  // Cuts the path at its last separator; false when no separator follows its first character.
  static bool RemoveLastComponent(std::u16string& path);
  static void ToForwardSlashes(std::u16string& path);
  // 0 with the program's own path, or 1 with an empty output.
  static int32_t GetModulePath(std::u16string& output);
  // The program's folder and each folder above it, searched for `name`: 1 a file, 2 a folder
  // (output = its path), 0 nothing (output empty). 0 with the output untouched when the program's
  // path cannot be had.
  static int32_t FindUpward(std::u16string_view name, std::u16string& output);
  // The same search from a given program path.
  static int32_t FindUpwardFrom(std::u16string modulePath, std::u16string_view name,
                                std::u16string& output);
};

}  // namespace orvyn::foundation
