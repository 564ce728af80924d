/*
 * Hands the UTF-16 text to the platform's clipboard and reports whether that succeeded.
 */
#include "sysinfo/app/platform_clipboard_writer.h"

#include "platform/clipboard/clipboard.h"

namespace orvyn::sysinfo {

bool PlatformClipboardWriter::SetText(const std::u16string& text) {
  return platform::SetClipboardText(platform::Utf16View(text));
}

}  // namespace orvyn::sysinfo
