#pragma once
// Whether this process is a 32-bit program on 64-bit Windows (WOW64). Never on Linux, where the
// one build is a 64-bit program.

namespace orvyn::sysinfo {

// IsWow64Process, looked up in kernel32 by name; false when it is missing or fails.
bool IsWow64();

}  // namespace orvyn::sysinfo
