/*
 * Decides which SHA-1 compression routine the process uses. CompressPaths lists the routines with
 * null for those the processor lacks, ChoosePath picks one from that list and an optional forced
 * name, and ChosenPath stores the result on first use. Later changes to the environment value
 * therefore have no effect.
 */
#include <cstring>

#include "foundation/codec/sha1_compress.h"
#include "platform/core/environment.h"

namespace orvyn::foundation::sha1_detail {

const std::vector<CompressPath>& CompressPaths() {
  static const std::vector<CompressPath> paths = {
      {"portable", CompressPortable},
      {"ssse3", Ssse3Compress()},
      {"avx2", Avx2Compress()},
      {"sha-extensions", ShaExtensionsCompress()},
  };
  return paths;
}

// The list must not be empty, and it must outlive the result, which points into it.
PathChoice ChoosePath(const std::vector<CompressPath>& paths, const char* forced) {
  const CompressPath* best = &paths.front();
  for (const CompressPath& path : paths) {
    if (path.compress != nullptr) {
      // The list runs from slowest to fastest, so the last usable entry wins. If only portable and
      // ssse3 are usable, forcing avx2 gives ssse3 with a note.
      best = &path;
    }
  }
  // An empty value counts as unset.
  if (forced == nullptr || *forced == '\0') {
    return {best, ""};
  }
  const std::string asked = std::string(kForcePathVariable) + "=" + forced;
  for (const CompressPath& path : paths) {
    if (std::strcmp(path.name, forced) != 0) {
      continue;
    }
    if (path.compress == nullptr) {
      return {best, asked + ": this processor lacks that path; its best, " + best->name +
                        ", is used instead"};
    }
    return {&path, "forced by " + asked};
  }
  std::string known;
  for (const CompressPath& path : paths) {
    known += known.empty() ? "" : ", ";
    known += path.name;
  }
  return {best, asked + ": no such path (this build has " + known + "); the processor's best, " +
                    best->name + ", is used instead"};
}

std::string PathChoice::Describe() const {
  return note.empty() ? std::string(path->name) : std::string(path->name) + " (" + note + ")";
}

const PathChoice& ChosenPath() {
  static const PathChoice choice = [] {
    const std::optional<std::string> forced = platform::GetEnvironmentValue(kForcePathVariable);
    return ChoosePath(CompressPaths(), forced ? forced->c_str() : nullptr);
  }();
  return choice;
}

CompressFunction ChosenCompress() {
  static const CompressFunction compress = ChosenPath().path->compress;
  return compress;
}

}  // namespace orvyn::foundation::sha1_detail
