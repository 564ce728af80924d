#pragma once
// The failures InjectThreadCreateFailures asked for, taken one per thread creation.

namespace orvyn::platform {

// True (and one fewer left) when the next creation is to fail.
bool TakeInjectedCreateFailure();

}  // namespace orvyn::platform
