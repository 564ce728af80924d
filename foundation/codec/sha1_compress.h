#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvyn::foundation::sha1_detail {

// Compresses count consecutive 64-byte blocks into the five state words.
using CompressFunction = void (*)(uint32_t state[5], const uint8_t* blocks, size_t count);

void CompressPortable(uint32_t state[5], const uint8_t* blocks, size_t count);
// Each null when the processor lacks what the path needs.
CompressFunction Ssse3Compress();
CompressFunction Avx2Compress();
CompressFunction ShaExtensionsCompress();

struct CompressPath {
  const char* name;
  CompressFunction compress;  // null when this processor lacks the path
};

// Every path of this build, slowest first, "portable" first of all.
const std::vector<CompressPath>& CompressPaths();

// The environment value that forces a path by its name, for tests and benchmarks.
inline constexpr const char* kForcePathVariable = "ORVYN_SHA1_PATH";

struct PathChoice {
  const CompressPath* path;
  // Empty when the processor's best path was taken unasked; otherwise what was asked and why
  // this path answers it.
  std::string note;

  // The path's name, and the note in brackets when there is one.
  std::string Describe() const;
};

// The one path of this process, chosen on first use: the one the environment value names when
// the processor has it, else the fastest the processor has.
const PathChoice& ChosenPath();

// The chosen path's compression.
CompressFunction ChosenCompress();

// Pure: what ChosenPath decides for a forced name (null when unset) among the given paths.
PathChoice ChoosePath(const std::vector<CompressPath>& paths, const char* forced);

}  // namespace orvyn::foundation::sha1_detail
