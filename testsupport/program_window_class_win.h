#pragma once
// Windows only: what the system holds of a window class that this program registered.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

namespace orvyn::testsupport {

// `icon` is the program's icon resource `resource` as loaded from the program file at the system's
// size `widthMetric` by `heightMetric` (SM_CXICON and SM_CYICON, ...): of that size, and not an
// icon that the system made itself (from a class's large icon, when the small one is missing).
inline ::testing::AssertionResult IsTheProgramsIconAtTheSystemsSize(HICON icon, int resource,
                                                                    int widthMetric,
                                                                    int heightMetric) {
  if (icon == nullptr)
    return ::testing::AssertionFailure() << "there is no icon";
  ICONINFOEXW info{};
  info.cbSize = sizeof info;
  if (::GetIconInfoExW(icon, &info) == FALSE)
    return ::testing::AssertionFailure() << "the system knows no icon " << icon;
  struct DeleteBitmap {
    void operator()(HBITMAP bitmap) const { ::DeleteObject(bitmap); }
  };
  using Bitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, DeleteBitmap>;
  const Bitmap colour(info.hbmColor);
  const Bitmap mask(info.hbmMask);
  BITMAP picture{};
  ::GetObjectW(colour ? colour.get() : mask.get(), sizeof picture, &picture);
  // A mask alone holds the AND and XOR masks one above the other.
  const int height = colour ? picture.bmHeight : picture.bmHeight / 2;
  if (picture.bmWidth != ::GetSystemMetrics(widthMetric) ||
      height != ::GetSystemMetrics(heightMetric)) {
    return ::testing::AssertionFailure()
           << "it is " << picture.bmWidth << " by " << height << " pixels, the system's size is "
           << ::GetSystemMetrics(widthMetric) << " by " << ::GetSystemMetrics(heightMetric);
  }
  wchar_t program[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, program, MAX_PATH);
  if (info.wResID != resource ||
      ::CompareStringOrdinal(info.szModName, -1, program, -1, TRUE) != CSTR_EQUAL) {
    return ::testing::AssertionFailure()
           << "it was loaded as resource " << info.wResID << " of '" << info.szModName << "'";
  }
  return ::testing::AssertionSuccess();
}

// The class redraws its windows whole when their size changes (CS_HREDRAW | CS_VREDRAW), shows
// the program's icon resource `icon` large and small, each drawn for its size, and has the
// system's stock brush `stockBrush` (WHITE_BRUSH, BLACK_BRUSH, ...) as its background.
inline ::testing::AssertionResult IsAProgramWindowClass(const std::wstring& name, int icon,
                                                        int stockBrush) {
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  if (::GetClassInfoExW(::GetModuleHandleW(nullptr), name.c_str(), &info) == FALSE)
    return ::testing::AssertionFailure() << "the program has no such class";
  if (info.style != (CS_HREDRAW | CS_VREDRAW))
    return ::testing::AssertionFailure() << "its styles are " << info.style;
  if (auto largeIcon = IsTheProgramsIconAtTheSystemsSize(info.hIcon, icon, SM_CXICON, SM_CYICON);
      !largeIcon)
    return ::testing::AssertionFailure() << "its large icon: " << largeIcon.message();
  if (auto smallIcon =
          IsTheProgramsIconAtTheSystemsSize(info.hIconSm, icon, SM_CXSMICON, SM_CYSMICON);
      !smallIcon) {
    return ::testing::AssertionFailure() << "its small icon: " << smallIcon.message();
  }
  if (info.hbrBackground != static_cast<HBRUSH>(::GetStockObject(stockBrush)))
    return ::testing::AssertionFailure() << "its brush is " << info.hbrBackground;
  return ::testing::AssertionSuccess();
}

}  // namespace orvyn::testsupport
