#pragma once
// The installed game's and expansions' version files as the launcher reads them, and the
// expansion number that a patch's path names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvyn::launcher {

inline constexpr int MAX_EXPANSION = 255;
inline constexpr size_t VERSION_TEXT_SIZE = 32;

enum InstalledVersionResult : int32_t {
  INSTALLED_VERSION_READ = 0,
  INSTALLED_VERSION_MISSING = 1,
  INSTALLED_VERSION_UNOPENABLE = 2,
  INSTALLED_VERSION_REOPEN_FAILED = 3,
  INSTALLED_VERSION_SHORT_READ = 5,
};

// <folder>/orvyngame.ver for 0, <folder>/arcpack/ex<N>/ex<N>.ver for N >= 1.
std::string InstalledVersionPath(const std::string& gameFolder, int expansion);

// Reads the first min(file size, bufferSize) bytes into the zeroed buffer (none with a null
// buffer or a size of 0, which only tests the file).
int32_t ReadInstalledVersion(int expansion, const std::string& gameFolder, char* buffer,
                             size_t bufferSize);

// 255 down to 1: the first expansion whose version file reads completely; 0 when none.
int32_t GetHighestInstalledExpansion(const std::string& gameFolder);

// Bit k set when the version file of index start + 1 + k reads completely (index 0 is the game's
// own file), for k = 0..31; with start 0, bit N - 1 stands for expansion N.
uint32_t GetInstalledExpansionMask(const std::string& gameFolder, int start);

// The number between the last "/ex" and the next "/" (or the end), read as a C decimal prefix;
// -1 when "/ex" is absent or the number is not 0-255.
int32_t ExpansionNumberFromPath(std::string_view path);

// Bytes of the folder's files that belong to the expansion: a file counts for N when the number
// between the last "/ex" and the next "/" of its path below the folder is N (0 when there is
// none). Links are never followed.
uint64_t GetExpansionDataSize(const std::string& folder, int expansion);

}  // namespace orvyn::launcher
