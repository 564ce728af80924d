#pragma once
// Where the player's folders and the program itself are. Outputs are wide paths with '/'.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {

inline constexpr std::array<const char16_t*, 4> TitleFolderNames = {
    u"HALCYON - Tidewake (Alpha Version)",
    u"HALCYON - Tidewake (Beta Version)",
    u"HALCYON - Tidewake",
    u"HALCYON - Tidewake (TOLV)",
};

class PathProviderBase {
 public:
  virtual ~PathProviderBase() = default;
  virtual int32_t GetUserFolder(std::u16string& output) = 0;
  virtual int32_t GetUserFolderByKind(std::u16string& output, int32_t kind) = 0;
  virtual int32_t GetModulePath(std::u16string& output) = 0;
  virtual int32_t GetTitleFolderName(std::u16string& output, int32_t index) = 0;
  virtual int32_t GetPathKind(const std::u16string& path) = 0;
  // The short form of an existing path, where the volume keeps one.
  virtual std::optional<std::u16string> GetShortPath(std::u16string_view path) = 0;
};

class PathProvider : public PathProviderBase {
 public:
  // <Documents>/My Games/HALCYON - Tidewake; -1 when the Documents folder cannot be had.
  int32_t GetUserFolder(std::u16string& output) override;
  // Kind 1: <Documents>/My Games; 2, 3, 4: that and title folder 0, 1 or 2. -1 for other kinds.
  int32_t GetUserFolderByKind(std::u16string& output, int32_t kind) override;
  int32_t GetModulePath(std::u16string& output) override;
  // Index 0 to 3; -1 for any other.
  int32_t GetTitleFolderName(std::u16string& output, int32_t index) override;
  int32_t GetPathKind(const std::u16string& path) override;
  std::optional<std::u16string> GetShortPath(std::u16string_view path) override;
  std::optional<Utf8String> GetGameFolder();
};

// The folder "game" beside the program's folder: the program path cut twice at its last separator,
// then "/game". Nothing when the program path has MAX_PATH_CHARS characters or more.
std::optional<Utf8String> GameFolderForModulePath(const Utf8String& modulePath);

// GameFolderForModulePath of this program, kept once found.
std::optional<Utf8String> GetGameFolderUtf8();

}  // namespace orvyn::foundation
