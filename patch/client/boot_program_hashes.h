#pragma once
// The hash line of the installed boot programs that the game version check posts.

#include <cstdint>

#include "foundation/text/utf8_string.h"
#include "platform/core/clock.h"

namespace orvyn::patch {

using foundation::Utf8String;

// "<file name>/<size>/<40 lowercase hex digits of SHA-1>". 0, or -1 (does not open within 11
// attempts, 1,000 ms apart), -2 (size unreadable), -3 (short read), with the code pushed and the
// path as the detail text.
std::int32_t FormatFileHashEntry(const Utf8String& path, Utf8String& out,
                                 platform::Sleeper& sleeper);

// 1 and the path when a file of that name lies in the folder or one of its parents, 2 when a
// folder of that name is found first, 0 and an empty text otherwise.
int FindUpward(const Utf8String& startFolder, const char* fileName, Utf8String& out);

// "<boot version>=" and the six boot programs' entries joined by ','. False, with the failing
// program's code pushed, when one is missing or cannot be hashed.
bool BuildBootProgramHashLine(const Utf8String& bootVersion, const Utf8String& programFolder,
                              Utf8String& out, platform::Sleeper& sleeper);

}  // namespace orvyn::patch
