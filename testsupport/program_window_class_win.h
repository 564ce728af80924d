#pragma once
// Windows only: what the system holds of a window class that this program registered.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace orvyn::testsupport {

// The class redraws its windows whole when their size changes (CS_HREDRAW | CS_VREDRAW), shows
// an icon of the program large and small, and has the system's stock brush `stockBrush`
// (WHITE_BRUSH, BLACK_BRUSH, ...) as its background.
inline ::testing::AssertionResult IsAProgramWindowClass(const std::wstring& name, int stockBrush) {
  WNDCLASSEXW info{};
  info.cbSize = sizeof info;
  if (::GetClassInfoExW(::GetModuleHandleW(nullptr), name.c_str(), &info) == FALSE)
    return ::testing::AssertionFailure() << "the program has no such class";
  if (info.style != (CS_HREDRAW | CS_VREDRAW))
    return ::testing::AssertionFailure() << "its styles are " << info.style;
  if (info.hIcon == nullptr || info.hIconSm == nullptr)
    return ::testing::AssertionFailure()
           << "its icons are " << info.hIcon << " and " << info.hIconSm;
  if (info.hbrBackground != static_cast<HBRUSH>(::GetStockObject(stockBrush)))
    return ::testing::AssertionFailure() << "its brush is " << info.hbrBackground;
  return ::testing::AssertionSuccess();
}

}  // namespace orvyn::testsupport
