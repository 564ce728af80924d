#pragma once
// The permission bits the file helpers set and clear to make a file writable or read-only.
#include <cstdint>

namespace orvyn::foundation {

constexpr uint32_t kOwnerWrite = 0200;
constexpr uint32_t kAnyWrite = 0222;

}  // namespace orvyn::foundation
