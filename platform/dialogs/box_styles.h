#pragma once
// Message-box styles and answers with Windows' own numbers, which the programs store, compare
// and pass on as they are.
#include <cstdint>
#include <vector>

namespace orvyn::platform {

// Buttons (the low four bits).
inline constexpr uint32_t MB_OK = 0x0;
inline constexpr uint32_t MB_OKCANCEL = 0x1;
inline constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
inline constexpr uint32_t MB_YESNOCANCEL = 0x3;
inline constexpr uint32_t MB_YESNO = 0x4;
inline constexpr uint32_t MB_RETRYCANCEL = 0x5;
inline constexpr uint32_t MB_TYPEMASK = 0xF;
// Icons.
inline constexpr uint32_t MB_ICONERROR = 0x10;  // also MB_ICONHAND, MB_ICONSTOP
inline constexpr uint32_t MB_ICONQUESTION = 0x20;
inline constexpr uint32_t MB_ICONWARNING = 0x30;      // also MB_ICONEXCLAMATION
inline constexpr uint32_t MB_ICONINFORMATION = 0x40;  // also MB_ICONASTERISK
inline constexpr uint32_t MB_ICONMASK = 0xF0;
// Default button.
inline constexpr uint32_t MB_DEFBUTTON1 = 0x000;
inline constexpr uint32_t MB_DEFBUTTON2 = 0x100;
inline constexpr uint32_t MB_DEFBUTTON3 = 0x200;
inline constexpr uint32_t MB_DEFMASK = 0xF00;
// Placement.
inline constexpr uint32_t MB_SETFOREGROUND = 0x10000;
inline constexpr uint32_t MB_TOPMOST = 0x40000;

// Answers. 0: the box could not be shown.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The style's buttons, left to right (an unknown button type counts as MB_OK).
std::vector<int> BoxButtons(uint32_t style);
// The answer of the style's default button.
int DefaultBoxAnswer(uint32_t style);
// The answer when the box is closed without a button (Escape, the window's close): Cancel where
// there is one, OK for a box with OK alone; 0 where the box may not be closed that way.
int CloseBoxAnswer(uint32_t style);

}  // namespace orvyn::platform
