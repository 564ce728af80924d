#pragma once

namespace orvyn::testsupport {

// Whether the child of a death test carries on the test's own state (its folders and files), as
// a fork does on Linux, or runs the test anew in a fresh process, as on Windows, where a test
// that looks afterwards at what the child left has nothing to look at.
bool DeathTestChildSharesState();

}  // namespace orvyn::testsupport
