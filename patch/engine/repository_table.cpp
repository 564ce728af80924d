/*
 * Turns a repository id back into a name by trial: it hashes the text for each name and table
 * entry until one gives the id, and it also computes the id of a given pair. Both directions go
 * through the same hashing helper, so they agree on the layout of the text. The table is constant
 * and a word is unmasked anew for each hash, so calls share no changing state.
 */
#include "patch/engine/repository_table.h"

#include <cstdio>

#include "foundation/codec/crc32_hasher.h"

namespace orvyn::patch {
namespace {

// The stored words are kept masked so that they do not stand in the program as plain text.
constexpr uint8_t WORD_MASK = 0x5A;

struct RepositoryEntry {
  const char* maskedWord;
  const char* branch;
  bool recordFlag;
};

// Masked forms of "tidewake", "tidewake_jp", "tidewake_na", "tidewake_eu", "tidewake_kr",
// "tidewake_tc", "tidewake_cn", "tidewake_test", "tidewake_dev", "tidewake_ww".
constexpr RepositoryEntry kRepositories[REPOSITORY_ENTRY_COUNT] = {
    {"\x2e\x33\x3e\x3f\x2d\x3b\x31\x3f", "release", true},
    {"\x2e\x33\x3e\x3f\x2d\x3b\x31\x3f\x05\x30\x2a", "release", true},
    {"\x2e\x33\x3e\x3f\x2d\x3b\x31\x3f\x05\x34\x3b", "release", true},
    {"\x2e\x33\x3e\x3f\x2d\x3b\x31\x3f\x05\x3f\x2f", "release_dhs", true},
    {"\x2e\x33\x3e\x3f\x2d\x3b\x31\x3f\x05\x31\x28", "release_lo", true},
    {"\x2e\x33\x3e\x3f\x2d\x3b\x31\x3f\x05\x2e\x39", "release", false},
    {"\x2e\x33\x3e\x3f\x2d\x3b\x31\x3f\x05\x39\x34", "release_dhs", false},
    {"\x2e\x33\x3e\x3f\x2d\x3b\x31\x3f\x05\x2e\x3f\x29\x2e", "release_lo", false},
    {"\x2e\x33\x3e\x3f\x2d\x3b\x31\x3f\x05\x3e\x3f\x2c", "monitor", true},
    {"\x2e\x33\x3e\x3f\x2d\x3b\x31\x3f\x05\x2d\x2d", "release", true},
};

// The loop ends at the first zero byte, so no word may hold the character equal to WORD_MASK,
// which would be masked to zero.
std::string RestoreWord(const char* masked) {
  std::string word;
  for (const char* p = masked; *p != 0; ++p) {
    word.push_back(static_cast<char>(static_cast<uint8_t>(*p) ^ WORD_MASK));
  }
  return word;
}

uint32_t IdOf(const RepositoryEntry& entry, const std::string& name) {
  char text[256];
  int length =
      std::snprintf(text, sizeof text, "%s/%s/%s/%s", RestoreWord(entry.maskedWord).c_str(),
                    "win32", entry.branch, name.c_str());
  // The length leaves out the ending zero, so the CRC covers the text alone.
  return foundation::Crc32Hasher(text, static_cast<uint32_t>(length)).GetValue();
}

std::string NameAt(int index) {
  if (index == 0)
    return "game";
  return "ex" + std::to_string(index);
}

}  // namespace

bool RepositoryNameForId(uint32_t id, std::string* name, bool* recordFlag) {
  if (id == 0xFFFFFFFFu) {
    if (name != nullptr)
      name->clear();
    if (recordFlag != nullptr)
      *recordFlag = false;
    return false;
  }
  // Names run in the outer loop: at most 32 * 10 = 320 ids are computed, and "game" is tried with
  // each entry before "ex1". Without a match both outputs stay as they were.
  for (int n = 0; n < 32; ++n) {
    std::string candidate = NameAt(n);
    for (const RepositoryEntry& entry : kRepositories) {
      if (IdOf(entry, candidate) != id)
        continue;
      if (name != nullptr)
        *name = candidate;
      if (recordFlag != nullptr)
        *recordFlag = entry.recordFlag;
      return true;
    }
  }
  return false;
}

// The wider return type keeps -1 apart from the id 0xFFFFFFFF.
int64_t RepositoryIdFor(int entryIndex, const std::string& name) {
  if (entryIndex < 0 || entryIndex >= REPOSITORY_ENTRY_COUNT)
    return -1;
  return IdOf(kRepositories[entryIndex], name);
}

}  // namespace orvyn::patch
