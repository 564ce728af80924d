/*
 * Loads a text from the program's string resources, with TOOL_STRING_UNITS as limit, and converts
 * it to UTF-16.
 */
#include "configbackup/tool/tool_strings.h"

#include "platform/core/wide_text.h"
#include "platform/resources/program_strings.h"

namespace orvyn::configbackup {

std::u16string LoadConfigToolString(uint32_t id) {
  return platform::Utf8ToUtf16(
      platform::LoadProgramString(static_cast<int>(id), TOOL_STRING_UNITS));
}

}  // namespace orvyn::configbackup
