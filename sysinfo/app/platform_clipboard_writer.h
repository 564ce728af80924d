#pragma once
// The tool's copies go to the system clipboard, where they stay after the tool has ended.
#include "sysinfo/tool/report_dialog.h"

namespace orvyn::sysinfo {

class PlatformClipboardWriter : public ClipboardWriter {
 public:
  bool SetText(const std::u16string& text) override;
};

}  // namespace orvyn::sysinfo
