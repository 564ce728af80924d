#pragma once
// Deleting the last patch of an install before the caller hears that the install is done: its
// name must be gone by the report, while what the deletion costs may come after it.
#include <cstdint>

#include "foundation/files/win32_file.h"
#include "foundation/text/utf8_string.h"

namespace orvyn::updater {

// Deletes the patch, quietly; `held` may keep it open until the caller closes it after the
// report.
void DeleteLastPatch(const foundation::Utf8String& path, foundation::Win32File& held,
                     uint32_t retryIntervalMs);

}  // namespace orvyn::updater
