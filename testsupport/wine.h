#pragma once
// Whether the test runs as a Windows program under Wine, for the few tests that meet a fault of
// Wine's own and skip with the reason.

namespace orvyn::testsupport {

bool RunningUnderWine();

}  // namespace orvyn::testsupport
