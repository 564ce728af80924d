#include "sysinfo/commons/string_table_script.h"

#include "platform/core/wide_text.h"

namespace orvyn::sysinfo {

std::string StringTableScript(const std::vector<NumberedText>& texts) {
  // The script's strings are read in the code page it names: UTF-8, for the Japanese and Chinese.
  std::string script = "#pragma code_page(65001)\nLANGUAGE 0, 0\nSTRINGTABLE\nBEGIN\n";
  for (const NumberedText& entry : texts) {
    if (entry.text.empty())
      continue;
    script += "  " + std::to_string(entry.id) + ", \"";
    for (const char c : platform::Utf16ToUtf8(entry.text)) {
      switch (c) {
        case '"':
          script += "\"\"";
          break;
        case '\\':
          script += "\\\\";
          break;
        case '\n':
          script += "\\n";
          break;
        default:
          script += c;
          break;
      }
    }
    script += "\"\n";
  }
  return script + "END\n";
}

}  // namespace orvyn::sysinfo
