#pragma once
// The launcher window's private messages, its timers, and the records that travel with them. The
// worker and the peer link never touch a window or the page themselves: they send these to the
// launcher window, whose procedure forwards to the page, shows boxes and relays notices to the
// character-creation client. Every pointer passed in wParam stays valid for the synchronous send,
// and the window takes a message only from a thread of its own process (own_messages.h).
#include <cstdint>

namespace orvyn::launcher {

// No wParam.
inline constexpr uint32_t WM_LAUNCHER_WAIT_PLAY = 2030;
inline constexpr uint32_t WM_LAUNCHER_SHOW_START_PAGE = 2031;
// wParam: const std::u16string* (the page-call object text).
inline constexpr uint32_t WM_LAUNCHER_START_DOWNLOAD = 2044;
inline constexpr uint32_t WM_LAUNCHER_DOWNLOAD_PROGRESS = 2045;
inline constexpr uint32_t WM_LAUNCHER_START_INSTALL_INFO = 2046;
inline constexpr uint32_t WM_LAUNCHER_INSTALL_PROGRESS = 2047;
// wParam: const InstallSample*.
inline constexpr uint32_t WM_LAUNCHER_INSTALL_SAMPLE = 2049;
// wParam: const std::u16string*.
inline constexpr uint32_t WM_LAUNCHER_START_FILE_CHECK = 2050;
inline constexpr uint32_t WM_LAUNCHER_FILE_CHECK_PROGRESS = 2051;
inline constexpr uint32_t WM_LAUNCHER_FILE_CHECK_FINISHED = 2052;
// wParam: the page command's box record (the window side's own type).
inline constexpr uint32_t WM_LAUNCHER_MESSAGE_BOX = 2053;
inline constexpr uint32_t WM_LAUNCHER_RETURN_TO_START = 2054;
// wParam: the updater's window handle.
inline constexpr uint32_t WM_LAUNCHER_SET_UPDATER_WINDOW = 2064;
// wParam: const GameNoticeA* (2074 is sent to the client as type 22, 2075 as type 23).
inline constexpr uint32_t WM_LAUNCHER_GAME_NOTICE_A = 2074;
inline constexpr uint32_t WM_LAUNCHER_GAME_NOTICE_A_PROGRESS = 2075;
// wParam: const GameNoticeB* (2076 as type 24, 2077 as type 25).
inline constexpr uint32_t WM_LAUNCHER_GAME_NOTICE_B = 2076;
inline constexpr uint32_t WM_LAUNCHER_GAME_NOTICE_B_PROGRESS = 2077;
inline constexpr uint32_t WM_LAUNCHER_UPDATER_FAILED = 3025;
inline constexpr uint32_t WM_LAUNCHER_UPDATER_ERROR = 3026;
// wParam: suite::MessageBoxRequest*; the answer goes into its m_result and is also returned.
inline constexpr uint32_t WM_LAUNCHER_MESSAGE_BOX_REQUEST = 3027;
inline constexpr uint32_t WM_LAUNCHER_ERROR_BOX_REQUEST = 3028;
inline constexpr uint32_t WM_LAUNCHER_EXIT = 3029;

inline constexpr uint32_t LAUNCHER_TIMER_PAGE_CALLS = 7777;   // 33 ms
inline constexpr uint32_t LAUNCHER_TIMER_UPDATER = 7779;      // 1,000 ms
inline constexpr uint32_t LAUNCHER_TIMER_GAME_CLIENT = 7780;  // 1,000 ms

inline constexpr int32_t GAME_NOTICE_TEXT_CHARS = 128;

// What the character-creation client is told about a download (types 22 and 23): progress in
// percent (-1 when a download starts), then the title, time, size and speed texts, each
// zero-terminated within its slot.
struct GameNoticeA {
  float progress = 0.0f;
  char16_t texts[4][GAME_NOTICE_TEXT_CHARS] = {};
};
static_assert(sizeof(GameNoticeA) == 1028);

// The same for an install (types 24 and 25): progress, then the title and time texts.
struct GameNoticeB {
  float progress = 0.0f;
  char16_t texts[2][GAME_NOTICE_TEXT_CHARS] = {};
};
static_assert(sizeof(GameNoticeB) == 516);

// One install progress pair from the updater: bytes done and bytes of the current patch.
struct InstallSample {
  uint64_t done = 0;
  uint64_t total = 0;
};
static_assert(sizeof(InstallSample) == 16);

}  // namespace orvyn::launcher
