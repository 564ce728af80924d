#pragma once

#include "foundation/files/directory_visitor.h"
#include "foundation/text/utf8_string.h"

namespace orvyn::foundation::files_detail {

struct WalkResult {
  int count = 0;
  bool stopped = false;  // a visitor answered false
};

// FileUtil::WalkDirectory with its outcome told, not guessed from the error stack.
WalkResult Walk(const Utf8String& folder, const Utf8String& pattern, DirectoryVisitor& visitor);

}  // namespace orvyn::foundation::files_detail
