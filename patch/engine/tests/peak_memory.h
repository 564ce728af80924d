#pragma once

namespace orvyn::patch::testing {

// The largest resident memory this process has had so far, in KiB.
long PeakResidentKiB();

}  // namespace orvyn::patch::testing
