/*
 * Keeps targets in one static list while their loads are in flight. Nothing leaves the list by
 * itself: each adoption or count first sweeps out the finished ones.
 */
#include "sheets/library/orphaned_file_targets.h"

#include <algorithm>
#include <vector>

namespace orvyn::sheets {
namespace {

std::vector<std::unique_ptr<OrphanableFileTarget>>& Orphans() {
  static std::vector<std::unique_ptr<OrphanableFileTarget>> orphans;
  return orphans;
}

void DropFinished() {
  auto& orphans = Orphans();
  orphans.erase(std::remove_if(orphans.begin(), orphans.end(),
                               [](const auto& t) { return !t->HasLoadsInFlight(); }),
                orphans.end());
}

}  // namespace

// A null target, or one with no load left, is not kept and is destroyed with the parameter.
void AdoptOrphanedFileTarget(std::unique_ptr<OrphanableFileTarget> target) {
  DropFinished();
  if (target && target->HasLoadsInFlight()) {
    Orphans().push_back(std::move(target));
  }
}

size_t GetOrphanedFileTargetCount() {
  DropFinished();
  return Orphans().size();
}

}  // namespace orvyn::sheets
