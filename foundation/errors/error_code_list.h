#pragma once
#include <deque>

namespace orvyn::foundation {

// Error codes oldest first: how a worker's codes travel to the thread that owns the work.
using ErrorCodeList = std::deque<int>;

}  // namespace orvyn::foundation
