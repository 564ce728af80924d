/*
 * Keeps the Linux texts in one constant table that serves both the lookup of a single number and
 * the full numbered list, so the two cannot differ.
 */
#include "sysinfo/tool/tool_string_table.h"
#include "sysinfo/tool/tool_strings.h"

#include "sysinfo/commons/string_rows.h"

namespace orvyn::sysinfo {
namespace {

// By UI language: Japanese, English, German, French, Chinese.
constexpr StringRow<5> kStringTable[] = {
    {IDS_SYSINFO_TITLE,
     {u"システム情報", u"System Information", u"Systeminformation", u"Informations système",
      u"系统信息"}},
    {IDS_COPY_BUTTON,
     {u"クリップボードにコピー", u"Copy to Clipboard", u"In Zwischenablage kopieren",
      u"Copier dans le presse-papiers", u"复制到粘贴板"}},
    {IDS_OK_BUTTON, {u"OK", u"OK", u"OK", u"OK", u"确定"}},
};

}  // namespace

std::vector<NumberedText> ToolStringTable() {
  return NumberedTextsOf(kStringTable);
}

// Bases stand five apart, one number for each language: 104 + 4 = 108 is still the title, and 109
// starts the next row.
std::u16string LoadToolString(uint32_t id) {
  return TextOf(kStringTable, id);
}

}  // namespace orvyn::sysinfo
