#pragma once
// The repositories a patch can belong to: a version-3 patch header names its repository by the
// CRC-32 of "<word>/win32/<branch>/<name>".

#include <cstdint>
#include <string>

namespace orvyn::patch {

// Names are "game" and "ex1" to "ex31". Not found for id 0xFFFFFFFF.
bool RepositoryNameForId(uint32_t id, std::string* name, bool* recordFlag);
// The id a (table entry, name) pair stands for; -1 for an index out of range (generators, tests).
int64_t RepositoryIdFor(int entryIndex, const std::string& name);
inline constexpr int REPOSITORY_ENTRY_COUNT = 10;

}  // namespace orvyn::patch
