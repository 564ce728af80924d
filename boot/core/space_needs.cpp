/*
 * Reduces a patch list to two byte counts, each the maximum over the entries; an empty list needs
 * 0 of both.
 */
#include "boot/core/space_needs.h"

#include <algorithm>
#include <limits>

namespace orvyn::boot {
namespace {

constexpr uint64_t DOWNLOAD_MARGIN = 2097152;
constexpr uint64_t INSTALL_UNIT = 4096;
constexpr uint64_t INSTALL_EXTRA_UNITS = 256;
constexpr uint64_t MAX = std::numeric_limits<uint64_t>::max();

uint64_t Add(uint64_t a, uint64_t b) {
  // Compared before adding, because a wrapped sum would look small.
  return a > MAX - b ? MAX : a + b;
}

uint64_t Multiply(uint64_t a, uint64_t b) {
  return b != 0 && a > MAX / b ? MAX : a * b;
}

}  // namespace

SpaceNeeds ComputeSpaceNeeds(const std::vector<patch::PatchListEntry>& entries) {
  SpaceNeeds needs;
  for (const patch::PatchListEntry& entry : entries) {
    needs.download = std::max(needs.download, Add(entry.patchSize, DOWNLOAD_MARGIN));
    const uint64_t units = Add(Add(entry.spaceUnitsA, entry.spaceUnitsB), INSTALL_EXTRA_UNITS);
    // For 1,000 bytes and unit counts 10 and 20: 1,000 + 286 x 4,096 = 1,172,456.
    needs.install = std::max(needs.install, Add(entry.spaceBytes, Multiply(units, INSTALL_UNIT)));
  }
  return needs;
}

}  // namespace orvyn::boot
