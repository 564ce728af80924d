#pragma once
// The short form of a path, where the volume keeps one for each long name: another spelling of the
// same existing entry, made of characters that every code page holds.
#include <optional>

#include "platform/core/utf16.h"

namespace orvyn::platform::fs {

// The short form of the existing path, its separators as given; none where the system keeps no
// short names or cannot give one for this path.
std::optional<Utf16String> ShortPathName(Utf16View path);

}  // namespace orvyn::platform::fs
