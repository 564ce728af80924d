#include "sysinfo/tool/tool_string_table.h"
#include "sysinfo/tool/tool_strings.h"

#include <array>

namespace orvyn::sysinfo {
namespace {

struct StringRow {
  uint32_t baseId;
  std::array<const char16_t*, 5> texts;  // by UI language
};

constexpr StringRow kStringTable[] = {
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
  std::vector<NumberedText> texts;
  for (const auto& row : kStringTable) {
    for (size_t language = 0; language < row.texts.size(); ++language)
      texts.push_back({row.baseId + static_cast<uint32_t>(language), row.texts[language]});
  }
  return texts;
}

std::u16string LoadToolString(uint32_t id) {
  for (const auto& row : kStringTable) {
    if (id >= row.baseId && id < row.baseId + row.texts.size())
      return row.texts[id - row.baseId];
  }
  return std::u16string();
}

}  // namespace orvyn::sysinfo
