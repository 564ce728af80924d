/*
 * Turns a base number into one language's number, so the language values must follow the table's
 * order.
 */
#include "sysinfo/tool/tool_strings.h"

namespace orvyn::sysinfo {

std::u16string LoadLocalizedString(uint32_t baseId) {
  return LoadToolString(baseId + static_cast<uint32_t>(GetUiLanguage()));
}

}  // namespace orvyn::sysinfo
