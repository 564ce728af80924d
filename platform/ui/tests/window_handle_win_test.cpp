#include "platform/ui/win32_api.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/hwnd.h"
#include "platform/ui/message_loop.h"
#include "platform/ui/send_message.h"
#include "platform/ui/window.h"

namespace orvyn::platform {
namespace {

constexpr uint32_t WM_HANDLE_TEST = WM_USER + 1;

// Other processes find a window by its class and reach it by the handle that the system gives
// them, so our handle is the native window's and our class its native class.
TEST(WindowHandle, IsTheNativeWindowOfTheClassNamed) {
  ASSERT_TRUE(RegisterWindowClass(
      {"TestNativeClass", [](WindowHandle, uint32_t m, WParam wp, LParam lp) -> LResult {
         if (m == WM_COPYDATA) {
           const auto* copy = reinterpret_cast<const CopyDataStruct*>(lp);
           return static_cast<LResult>(copy->dwData) + copy->cbData +
                  static_cast<const char*>(copy->lpData)[1];
         }
         return m == WM_HANDLE_TEST ? static_cast<LResult>(wp) + 1 : 0;
       }}));
  WindowCreation creation;
  creation.className = "TestNativeClass";
  creation.parent = HWND_MESSAGE;
  const WindowHandle window = CreateWindow(creation);
  ASSERT_NE(window, NULL_WINDOW);

  HWND found = ::FindWindowExW(ToNativeWindow(HWND_MESSAGE), nullptr, L"TestNativeClass", nullptr);
  EXPECT_EQ(FromNativeWindow(found), window);
  DWORD process = 0;
  EXPECT_EQ(::GetWindowThreadProcessId(ToNativeWindow(window), &process),
            GetWindowThreadId(window));
  EXPECT_EQ(process, ::GetCurrentProcessId());
  // A message from outside our layer reaches the procedure as well.
  EXPECT_EQ(::SendMessageW(found, WM_HANDLE_TEST, 41, 0), 42);
  // The system's copy-data record reaches it as ours.
  const char bytes[] = {'a', 'b', 'c'};
  COPYDATASTRUCT copy{1000, sizeof bytes, const_cast<char*>(bytes)};
  EXPECT_EQ(::SendMessageW(found, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy)), 1000 + 3 + 'b');

  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_FALSE(::IsWindow(found));
  EXPECT_TRUE(UnregisterWindowClass("TestNativeClass"));
}

// The procedure sees the messages the programs' procedures know, posted through the system's queue
// too; what only the system makes is left to it.
TEST(WindowHandle, TheProcedureSeesTheMessagesItKnows) {
  static std::vector<uint32_t> seen;
  ASSERT_TRUE(RegisterWindowClass(
      {"TestSeenClass", [](WindowHandle w, uint32_t m, WParam wp, LParam lp) -> LResult {
         if (m != WM_CREATE && m != WM_DESTROY) {
           seen.push_back(m);
         }
         return DefWindowProc(w, m, wp, lp);
       }}));
  WindowCreation creation;
  creation.className = "TestSeenClass";
  creation.title = "seen";
  creation.parent = HWND_MESSAGE;
  const WindowHandle window = CreateWindow(creation);
  ASSERT_NE(window, NULL_WINDOW);
  const struct {
    uint32_t message;
    bool seen;
  } cases[] = {
      {WM_COMMAND, true},  {WM_SIZE, true},         {WM_ACTIVATE, true},
      {WM_USER + 5, true}, {WM_NCMOUSEMOVE, false}, {WM_SETCURSOR, false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(::PostMessageW(ToNativeWindow(window), c.message, 0, 0));
  }
  while (PumpPendingMessages()) {
  }
  std::vector<uint32_t> expected;
  for (const auto& c : cases) {
    if (c.seen) {
      expected.push_back(c.message);
    }
  }
  EXPECT_EQ(seen, expected);
  // The system answers what it keeps to itself.
  wchar_t title[8] = {};
  EXPECT_EQ(::SendMessageW(ToNativeWindow(window), WM_GETTEXT, 8, reinterpret_cast<LPARAM>(title)),
            4);
  EXPECT_STREQ(title, L"seen");
  DestroyWindow(window);
}

}  // namespace
}  // namespace orvyn::platform
