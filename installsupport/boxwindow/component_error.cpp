/*
 * Turns an error code into a warning box and a false result, which a failing caller can return
 * directly as its own.
 */
#include "installsupport/boxwindow/component_error.h"

#include <string>

#include "installsupport/boxwindow/message_box_run.h"

namespace orvyn::installsupport::WinComponent {

bool ReportComponentError(uint32_t code) {
  std::string text = "ErrorCode:" + std::to_string(code);
  // The text is plain ASCII, so widening it char by char gives correct UTF-16.
  std::u16string wide(text.begin(), text.end());
  RunMessageBox(nullptr, u"KVRQ Error", wide.c_str(), {u"OK", nullptr, nullptr}, 1, 0,
                ICON_WARNING);
  return false;
}

}  // namespace orvyn::installsupport::WinComponent
