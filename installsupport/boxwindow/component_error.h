#pragma once
// The report of a window resource that could not be made.
#include <cstdint>

namespace orvyn::installsupport::WinComponent {

// Shows "ErrorCode:<code>" in a warning box captioned "KVRQ Error" (when there is a display) and
// answers false. The installer that loaded the library goes on: the caller does without the
// resource instead of ending the process.
bool ReportComponentError(uint32_t code);

}  // namespace orvyn::installsupport::WinComponent
