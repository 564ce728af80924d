#pragma once
// The patch list of a version-check answer: the first part of a multipart body, one line of nine
// tab-separated fields per patch file.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "patch/client/patch_records.h"

namespace orvyn::patch {

// Appends the entries of the body's first part to result.patchList, in line order. False when the
// body holds no part (no delimiter, no closing delimiter, or a part too short to have a body).
bool ParseMultipartPatchList(std::string_view body, std::string_view boundary,
                             VersionCheckResult& result);

// Exact, case-sensitive: "ZiPatch" 0, "RTPatch" 1, "VcdPatch" 2, anything else -1.
std::int32_t ParsePatchType(std::string_view name);

// Leading white space skipped, digits up to the first non-digit, 0 without digits; saturates.
std::uint64_t ReadUnsignedDecimal(std::string_view text);

// One wire line of an entry (fields 0-7 then the URL, tab-separated, "\n" at the end).
std::string FormatPatchListLine(const PatchListEntry& entry);

}  // namespace orvyn::patch
