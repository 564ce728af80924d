#include "sysinfo/probes/window_titles.h"

namespace orvyn::sysinfo {
namespace {

constexpr size_t kTitleUnits = 259;

}  // namespace

std::vector<Utf8String> VisibleWindowTitles(const std::vector<platform::TopLevelWindow>& windows) {
  std::vector<Utf8String> titles;
  for (const auto& window : windows) {
    if (!window.visible || !window.enabled || window.hasOwner || window.title.empty() ||
        window.className == platform::TASKBAR_WINDOW_CLASS ||
        window.className == platform::DESKTOP_WINDOW_CLASS)
      continue;
    std::u16string wide;
    Utf8String(window.title.c_str()).ToWideString(wide);
    if (wide.size() > kTitleUnits) {
      size_t cut = kTitleUnits;
      // Never split a surrogate pair.
      if (wide[cut - 1] >= 0xD800 && wide[cut - 1] <= 0xDBFF)
        --cut;
      wide.resize(cut);
    }
    titles.push_back(Utf8String(wide));
  }
  return titles;
}

}  // namespace orvyn::sysinfo
