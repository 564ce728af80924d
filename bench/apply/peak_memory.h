#pragma once
// The most memory the bench process has held at once, in KiB.

namespace orvyn::bench {

long PeakKiB();

}  // namespace orvyn::bench
