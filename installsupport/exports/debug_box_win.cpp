#include "platform/ui/win32_api.h"

#include <string>

#include "installsupport/exports/debug_box.h"

namespace orvyn::installsupport {

// The system's own box, as a developer's aid looks on Windows.
void ShowDebugBox(std::u16string_view text) {
  const std::wstring message(text.begin(), text.end());
  ::MessageBoxW(nullptr, message.c_str(), L"Error", MB_OK);
}

}  // namespace orvyn::installsupport
