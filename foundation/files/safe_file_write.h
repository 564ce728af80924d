#pragma once
// Crash-safe replacement of a whole file: the bytes go to a temporary file in the same folder,
// which is flushed to the disk and then renamed over the target. Whatever fails, the target is
// either the old file or the new one, never a mix; no temporary file is left behind.

#include <cstddef>

#include "foundation/text/utf8_string.h"

namespace orvyn::foundation {

// False with the system's error (a full disk as 10711) on the calling thread's error stack.
// The target's folder must exist.
bool WriteFileReplacing(const Utf8String& path, const void* data, size_t size);

}  // namespace orvyn::foundation
