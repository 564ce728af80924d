#pragma once

#include <memory>

#include "sheets/library/sheet_file_provider.h"

namespace orvyn::sheets {

// A completion target whose owner went away while files were still on their way. It stays alive
// until every outstanding file has come back and been released.
class OrphanableFileTarget : public SheetFileCompletionTarget {
 public:
  virtual bool HasLoadsInFlight() const = 0;
};

// Keeps orphaned targets alive; finished ones are dropped on the next adoption and at exit.
void AdoptOrphanedFileTarget(std::unique_ptr<OrphanableFileTarget> target);
size_t GetOrphanedFileTargetCount();

}  // namespace orvyn::sheets
