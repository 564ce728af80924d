#pragma once
// The program's icons that window classes show. Internal to platform/ui on Windows.
#include "platform/ui/win32_api.h"

namespace orvyn::platform::detail {

// The program's icon resource `icon` at the system's size `widthMetric` by `heightMetric`
// (SM_CXICON and SM_CYICON, SM_CXSMICON and SM_CYSMICON); null for icon 0 or one the program does
// not carry. Each size is loaded once and kept until the process ends: the system goes on showing
// a class's icons as long as the class lives.
HICON ClassIcon(int icon, int widthMetric, int heightMetric);

}  // namespace orvyn::platform::detail
