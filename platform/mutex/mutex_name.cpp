/*
 * Derives a mutex's system name by hashing the lock folder into a fixed-length mark and inserting
 * it behind the namespace prefix.
 */
#include "platform/mutex/mutex_name.h"

#include <cstdint>
#include <cstdlib>

#include "platform/core/ascii_text.h"
#include "platform/core/environment.h"
#include "platform/mutex/lock_folder.h"

namespace orvyn::platform {
namespace {

// FNV-1a: the mark only has to tell folders apart, and stays short whatever the folder's length.
uint64_t FolderMark(std::string_view folder) {
  // The standard 64-bit offset basis; the multiplication below relies on unsigned overflow
  // wrapping.
  uint64_t hash = 0xCBF29CE484222325u;
  for (const char c : folder) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001B3u;
  }
  return hash;
}

}  // namespace

std::string MutexSystemName(std::string_view name, std::string_view lockFolder) {
  if (lockFolder.empty())
    return std::string(name);
  size_t namespaceEnd = 0;
  for (const std::string_view space : {"global\\", "local\\"}) {
    if (StartsWithAsciiNoCase(name, space))
      namespaceEnd = space.size();
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string mark = "orvyn-";
  const uint64_t hash = FolderMark(lockFolder);
  // From the top four bits down, leading zeros included, so the mark has 16 digits for every
  // folder.
  for (int shift = 60; shift >= 0; shift -= 4)
    mark += kHex[(hash >> shift) & 0xF];
  mark += '-';
  // The prefix must stay in front for the system to recognise it: "Global\App" becomes
  // "Global\orvyn-", the digits, then "-App".
  std::string result(name.substr(0, namespaceEnd));
  result += mark;
  result += name.substr(namespaceEnd);
  return result;
}

std::string MutexSystemName(std::string_view name) {
  // An unset variable counts as an empty folder, which leaves the name unmarked.
  return MutexSystemName(name, GetEnvironmentValue(LOCK_DIR_VARIABLE).value_or(""));
}

}  // namespace orvyn::platform
