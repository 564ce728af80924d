#pragma once
// The free space a boot patch needs, from the sizes the version check announced.
#include <cstdint>
#include <vector>

#include "patch/client/patch_records.h"

namespace orvyn::boot {

struct SpaceNeeds {
  // The largest (size + 2 MiB) and the largest (field 1 + (field 2 + field 3 + 256) x 4,096) over
  // the whole list, not sums: only one patch is downloaded and installed per run. Server numbers
  // saturate rather than wrap.
  uint64_t download = 0;
  uint64_t install = 0;
};

SpaceNeeds ComputeSpaceNeeds(const std::vector<patch::PatchListEntry>& entries);

}  // namespace orvyn::boot
