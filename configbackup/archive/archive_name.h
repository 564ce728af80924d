#pragma once
// File names as a file record stores them: UTF-16LE with the terminating zero unit. Nothing read
// from an archive is trusted, and the backup stores only names that a restore accepts, so that a
// backup always restores.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvyn::configbackup {

// A plain settings file name: no zero unit, no '/', '\\' or ':', not "." or "..", ending in
// ".dat" in any case, and at most 259 units.
bool IsSafeSettingsFileName(std::u16string_view name);

// The stored bytes of a UTF-8 name; nothing for a name that is not valid UTF-8 or not safe.
std::optional<std::string> EncodeArchiveName(std::string_view utf8Name);

// The UTF-8 name of stored bytes; nothing unless the size is even and at most 520, the bytes end
// in the terminator and hold a valid, safe name before it.
std::optional<std::string> DecodeArchiveName(const uint8_t* bytes, uint32_t size);

}  // namespace orvyn::configbackup
