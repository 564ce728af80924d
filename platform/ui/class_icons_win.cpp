#include "platform/ui/class_icons_win.h"

#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <type_traits>

namespace orvyn::platform::detail {
namespace {

struct DestroyIconHandle {
  void operator()(HICON icon) const { ::DestroyIcon(icon); }
};
using OwnedIcon = std::unique_ptr<std::remove_pointer_t<HICON>, DestroyIconHandle>;

struct LoadedIcons {
  std::mutex mutex;
  std::map<std::tuple<int, int, int>, OwnedIcon> bySize;  // resource, width, height
};

LoadedIcons& TheLoadedIcons() {
  static LoadedIcons loaded;
  return loaded;
}

}  // namespace

// Not one of the system's shared icons: it keeps those by resource alone, answering every later
// size with the one loaded first, so the small icon would be the large one, shrunk wherever the
// system draws it.
HICON ClassIcon(int icon, int widthMetric, int heightMetric) {
  if (icon == 0)
    return nullptr;
  const int width = ::GetSystemMetrics(widthMetric);
  const int height = ::GetSystemMetrics(heightMetric);
  LoadedIcons& loaded = TheLoadedIcons();
  std::lock_guard<std::mutex> lock(loaded.mutex);
  OwnedIcon& kept = loaded.bySize[{icon, width, height}];
  if (!kept) {
    kept.reset(static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(icon),
                                               IMAGE_ICON, width, height, LR_DEFAULTCOLOR)));
  }
  return kept.get();
}

}  // namespace orvyn::platform::detail
