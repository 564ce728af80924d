/*
 * Drives the library's boxes on Windows through its exports and checks answers, focus, layout and
 * the owner's state. A BoxScript is made before each blocking call; its timer finds the box by
 * title and class and runs one step per tick from the box's own message loop. Steps store
 * rectangles, styles and texts in the test's locals, which are compared once the call has
 * returned. The walk's error comes in the system's own box, so that test has the script look for
 * another window class.
 */
#include "platform/ui/win32_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "installsupport/exports/tests/box_script_win.h"
#include "installsupport/exports/tests/brix_library.h"
#include "installsupport/findfile/tests/temp_tree.h"
#include "platform/core/environment.h"
#include "platform/core/wide_text.h"
#include "platform/ui/messages.h"
#include "testsupport/host_path.h"
#include "testsupport/run_program.h"

namespace orvyn::installsupport {
namespace {

namespace ui = orvyn::platform;

// Letters and digits are their own virtual key codes, in upper case, so Key('N') is the N key.
// Both values are copied because the step runs later.
BoxScript::Step Key(UINT key, bool shift = false) {
  return [=](HWND box) { BoxScript::SendKey(box, key, shift); };
}

// What the tests expect the smallest box to have on top of its content width of 250. The metrics
// are read at run time because they differ between systems and themes.
int FrameExtra() {
  return ::GetSystemMetrics(SM_CYEDGE) + ::GetSystemMetrics(SM_CYBORDER) +
         ::GetSystemMetrics(SM_CXDLGFRAME) + ::GetSystemMetrics(SM_CYCAPTION);
}

// In screen coordinates, unlike BoxScript::PlaceInParent, so its results compare with other
// windows and the work area.
RECT WindowRect(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  return rect;
}

// Keeps a picture of the screen where ORVYN_SCREENSHOT_DIR names a folder, taken by the Linux
// build's screenshot program.
void SaveScreen(const std::string& name) {
  // Without the variable no program is started, and the tests run the same without pictures.
  const auto folder = platform::GetEnvironmentValue("ORVYN_SCREENSHOT_DIR");
  if (!folder)
    return;
  testsupport::RunProgram({ORVYN_SCREENSHOT_PROGRAM, testsupport::HostPath(*folder) + "/" + name});
}

// A plain top-level window for the box to be shown over.
class OwnerWindow {
 public:
  // Registers the class as well as making the window, under a fixed name, so two of these should
  // not exist at once.
  OwnerWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    // Windows takes a system colour's index plus one, cast to a brush handle, in place of a real
    // brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"BrixTestOwner";
    ::RegisterClassW(&windowClass);
    m_window = ::CreateWindowExW(0, L"BrixTestOwner", L"Installer",
                                 WS_OVERLAPPED | ui::WS_CAPTION | ui::WS_SYSMENU, 200, 150, 640,
                                 480, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::ShowWindow(m_window, ui::SW_SHOW);
    ::UpdateWindow(m_window);
  }
  // The window goes first: a class cannot be unregistered while a window of it exists.
  ~OwnerWindow() {
    ::DestroyWindow(m_window);
    ::UnregisterClassW(L"BrixTestOwner", ::GetModuleHandleW(nullptr));
  }
  // A copy would destroy the same window and unregister the same class twice.
  OwnerWindow(const OwnerWindow&) = delete;
  OwnerWindow& operator=(const OwnerWindow&) = delete;

  HWND Get() const { return m_window; }

 private:
  HWND m_window = nullptr;
};

class BrixBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_brix.Loaded()) << m_brix.Problem(); }

  BrixLibrary m_brix;
};

// One round of the key test. The number of button texts, two or three, picks the export;
// defaultIndex counts from 0 while answer counts from 1.
struct KeyCase {
  const char* name;
  std::vector<const char16_t*> buttons;
  int defaultIndex;
  std::vector<BoxScript::Step> steps;
  int answer;
};

// Keys reach the box as the system delivers them: to the focused button, which passes Enter and
// the arrows up with its id and other keys as they are.
TEST_F(BrixBoxTest, KeysAnswerTheButtonTheyReach) {
  // Focus wraps at both ends: Tab from index 2 reaches 0 and answers 1, Shift+Tab from 0 reaches 2
  // and answers 3. In the arrows case Right, Down and Left go 0, 1, 2, 1, so Enter answers 2.
  const KeyCase cases[] = {
      {"access key", {u"Yes(&Y)", u"No(&N)"}, 0, {Key('N')}, 2},
      {"enter on the default", {u"Yes", u"No", u"Cancel"}, 1, {Key(VK_RETURN)}, 2},
      {"tab then enter", {u"Yes", u"No", u"Cancel"}, 1, {Key(VK_TAB), Key(VK_RETURN)}, 3},
      {"tab from the last", {u"Yes", u"No", u"Cancel"}, 2, {Key(VK_TAB), Key(VK_RETURN)}, 1},
      {"shift tab from the first",
       {u"Yes", u"No", u"Cancel"},
       0,
       {Key(VK_TAB, true), Key(VK_RETURN)},
       3},
      {"arrows",
       {u"Yes", u"No", u"Cancel"},
       0,
       {Key(VK_RIGHT), Key(VK_DOWN), Key(VK_LEFT), Key(VK_RETURN)},
       2},
      {"digit access key", {u"One(&1)", u"Two(&2)", u"Three(&3)"}, 0, {Key('3')}, 3},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, since the steps are used up and the destructor has to stop the
    // timers before the next script starts.
    BoxScript script(L"Uninstall", c.steps);
    int answer = -1;
    if (c.buttons.size() == 2) {
      answer = m_brix.FindFile_DoModal_With_2Buttons(nullptr, u"Uninstall", u"Keep your settings?",
                                                     c.buttons[0], c.buttons[1], c.defaultIndex, 1);
    } else {
      answer = m_brix.FindFile_DoModal_With_3Buttons(nullptr, u"Uninstall", u"Remove everything?",
                                                     c.buttons[0], c.buttons[1], c.buttons[2],
                                                     c.defaultIndex, 2);
    }
    EXPECT_EQ(answer, c.answer);
    EXPECT_TRUE(script.Finished());
  }
}

// Another window taking the activation meanwhile does not take the focused button's place: Enter
// presses the button that had the focus.
TEST_F(BrixBoxTest, TheFocusedButtonKeepsTheFocusWhileAnotherWindowIsActive) {
  // Declared before the script so that it outlives the steps that use it.
  OwnerWindow other;
  // Tab moves the focus from index 0 to 1, then the other window takes it. The next Key step
  // brings the box to the front again before sending Enter, so the answer 2 shows that the focus
  // came back to index 1.
  BoxScript script(L"Uninstall", {Key(VK_TAB),
                                  [&](HWND) {
                                    ::SetForegroundWindow(other.Get());
                                    ::SetFocus(other.Get());
                                  },
                                  Key(VK_RETURN)});
  EXPECT_EQ(m_brix.FindFile_DoModal_With_3Buttons(nullptr, u"Uninstall", u"Remove everything?",
                                                  u"Yes", u"No", u"Cancel", 0, 0),
            2);
  EXPECT_TRUE(script.Finished());
}

TEST_F(BrixBoxTest, AClickedButtonAnswersItsIndex) {
  BoxScript script(L"Choose", {[](HWND box) {
                     std::vector<HWND> buttons = BoxScript::Buttons(box);
                     // A failed ASSERT here leaves only the step, not the test; the box then stays
                     // up until the script's watchdog closes it after ten seconds.
                     ASSERT_EQ(buttons.size(), 3u);
                     ::SendMessageW(buttons[1], BM_CLICK, 0, 0);
                   }});
  EXPECT_EQ(m_brix.FindFile_DoModal_With_3Buttons(nullptr, u"Choose", u"Which one?", u"A", u"B",
                                                  u"C", 0, 3),
            2);
  EXPECT_TRUE(script.Finished());
}

TEST_F(BrixBoxTest, ClosedWithoutAButtonAnswersZero) {
  // Posted, not sent, so the step has returned before the box handles the message and goes away.
  BoxScript script(L"Notice", {[](HWND box) { ::PostMessageW(box, ui::WM_CLOSE, 0, 0); }});
  EXPECT_EQ(m_brix.FindFile_DoModal_With_1Button(nullptr, u"Notice", u"Done.", u"OK", 0, 0), 0);
  EXPECT_TRUE(script.Finished());
}

// One button, no icon, one short line: the smallest content width, the button centred in it, the
// buttons' ids four apart, and the box centred on its owner, which is disabled meanwhile and
// comes back to the front afterwards.
TEST_F(BrixBoxTest, ASmallBoxIsCentredOnItsDisabledOwner) {
  OwnerWindow owner;
  RECT box{};
  RECT button{};
  // True until the step sees otherwise, so the check below cannot pass without it.
  bool ownerEnabled = true;
  {
    BoxScript script(L"Notice", {[&](HWND window) {
                       box = WindowRect(window);
                       ownerEnabled = ::IsWindowEnabled(owner.Get()) != FALSE;
                       std::vector<HWND> buttons = BoxScript::Buttons(window);
                       ASSERT_EQ(buttons.size(), 1u);
                       // Relative to the box's client area, while the box itself is measured on
                       // the screen.
                       button = BoxScript::PlaceInParent(buttons[0]);
                       SaveScreen("brix-box-on-owner-win.png");
                       BoxScript::SendKey(window, VK_RETURN);
                     }});
    EXPECT_EQ(m_brix.FindFile_DoModal_With_1Button(owner.Get(), u"Notice", u"Done.", u"OK", 0, 0),
              1);
    EXPECT_TRUE(script.Finished());
  }
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(::IsWindowEnabled(owner.Get()));
  EXPECT_EQ(box.right - box.left, 250 + FrameExtra());
  // The division drops the half: if the frame added 30, the button would start at (280 - 105) / 2
  // = 87.
  EXPECT_EQ(button.left, (250 + FrameExtra() - 105) / 2);
  EXPECT_EQ(button.right - button.left, 100);
  EXPECT_EQ(button.bottom - button.top, 26);
  const RECT ownerRect = WindowRect(owner.Get());
  // Left plus right is twice the centre, which keeps the sum whole. An owner from 200 to 840 gives
  // 1040, so the box may give 1039 to 1041, half a pixel off for an odd size.
  EXPECT_LE(std::abs((box.left + box.right) - (ownerRect.left + ownerRect.right)), 1);
  EXPECT_LE(std::abs((box.top + box.bottom) - (ownerRect.top + ownerRect.bottom)), 1);
  // The answer alone is not enough: the next check asks the system which window is really in
  // front.
  EXPECT_NE(m_brix.FindFile_ForegroundWindow(owner.Get()), 0);
  EXPECT_EQ(::GetForegroundWindow(), owner.Get());
}

TEST_F(BrixBoxTest, ButtonIdsGrowByFour) {
  std::vector<int> ids;
  BoxScript script(L"Ids", {[&](HWND box) {
                     for (HWND button : BoxScript::Buttons(box))
                       ids.push_back(::GetDlgCtrlID(button));
                     // Enter presses the default, index 0, which ends the box after the ids were
                     // read.
                     BoxScript::SendKey(box, VK_RETURN);
                   }});
  EXPECT_EQ(m_brix.FindFile_DoModal_With_3Buttons(nullptr, u"Ids", u"?", u"A", u"B", u"C", 0, 0),
            1);
  ASSERT_EQ(ids.size(), 3u);
  // Only the lower bound and the spacing are fixed, so 1500, 1504, 1508 would do as well as a
  // higher run.
  EXPECT_GE(ids[0], 1500);
  EXPECT_EQ(ids[1], ids[0] + 4);
  EXPECT_EQ(ids[2], ids[1] + 4);
}

struct IconCase {
  int iconKind;
  // Where the text begins in the box's client area, in pixels.
  int textLeft;
};

// With an icon the text starts beside it, and a message taller than the icon makes the box
// grow with it; without one the text starts at the margin.
TEST_F(BrixBoxTest, TheIconMovesTheTextAndTheTextSizesTheBox) {
  const std::u16string tall =
      u"First line\nSecond line\nThird line\nFourth line\nFifth line\n"
      u"Sixth line\nSeventh line\nEighth line";
  // Kinds 1 to 3 have an icon and push the text to 74; 0 and the unknown 7 have none and leave it
  // at 10.
  const IconCase cases[] = {{1, 74}, {2, 74}, {3, 74}, {0, 10}, {7, 10}};
  for (const IconCase& c : cases) {
    SCOPED_TRACE(c.iconKind);
    // Both messages write here, so the checks below see the place from the second, tall one.
    RECT text{};
    RECT shortBox{};
    RECT tallBox{};
    for (const std::u16string& message : {std::u16string(u"Short."), tall}) {
      // The reference sends the step's measurement to the rectangle of the message being shown.
      RECT& box = message == tall ? tallBox : shortBox;
      BoxScript script(L"Icon", {[&](HWND window) {
                         box = WindowRect(window);
                         text = BoxScript::PlaceInParent(BoxScript::TextArea(window));
                         BoxScript::SendKey(window, VK_RETURN);
                       }});
      EXPECT_EQ(m_brix.FindFile_DoModal_With_1Button(nullptr, u"Icon", message.c_str(), u"OK", 0,
                                                     c.iconKind),
                1);
    }
    EXPECT_EQ(text.left, c.textLeft);
    EXPECT_EQ(text.top, 10);
    EXPECT_GT(tallBox.bottom - tallBox.top, shortBox.bottom - shortBox.top);
  }
}

// A text of 40,000 characters: the box, its text and its buttons stay within the work area and
// the text scrolls.
TEST_F(BrixBoxTest, AVeryLongMessageFitsTheScreen) {
  std::u16string message;
  for (int i = 0; message.size() < 40000; ++i) {
    message += u"Close the game before the installer goes on, or your settings may be lost.";
    message += (i % 10 == 9) ? u"\n" : u" ";
  }
  // Each round adds 74 characters and a joint, so the loop stops at 534 x 75 = 40,050 and the last
  // sentence is cut short.
  message.resize(40000);
  RECT box{};
  RECT area{};
  std::vector<RECT> buttons;
  bool scrolls = false;
  {
    BoxScript script(L"Long notice", {[&](HWND window) {
                                        box = WindowRect(window);
                                        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
                                        // Taken in screen coordinates, as the box is, so that the
                                        // two can be compared directly.
                                        for (HWND button : BoxScript::Buttons(window))
                                          buttons.push_back(WindowRect(button));
                                        // The text's own style tells whether it was given a
                                        // vertical scroll bar.
                                        const LONG style = ::GetWindowLongW(
                                            BoxScript::TextArea(window), GWL_STYLE);
                                        scrolls = (style & WS_VSCROLL) != 0;
                                      },
                                      [](HWND window) {
                                        // A step of its own, one tick after the measuring, which
                                        // gives the box time to be drawn before the picture.
                                        SaveScreen("brix-long-box-win.png");
                                        BoxScript::SendKey(window, VK_RETURN);
                                      }});
    EXPECT_EQ(m_brix.FindFile_DoModal_With_2Buttons(nullptr, u"Long notice", message.c_str(), u"OK",
                                                    u"Cancel", 0, 3),
              1);
    EXPECT_TRUE(script.Finished());
  }
  const auto inside = [](const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
  };
  EXPECT_TRUE(scrolls);
  EXPECT_TRUE(inside(box, area)) << box.left << "," << box.top << " " << box.right << ","
                                 << box.bottom;
  ASSERT_EQ(buttons.size(), 2u);
  for (const RECT& button : buttons)
    EXPECT_TRUE(inside(button, box));
}

// The walk's first error in the system's own box, without an owner.
TEST_F(BrixBoxTest, DebugShowsTheWalkErrorInTheSystemsBox) {
  ASSERT_EQ(m_brix.FindFile_Init(u"C:\\nonexistent\\halcyon"), 0);
  // Read from the library and not written out here, so the text is checked against whatever number
  // the system gave for the path.
  const int error = m_brix.FindFile_GetErrorStatus();
  std::vector<std::wstring> texts;
  // Any value but null will do: the check for no owner then fails unless the step replaced it.
  HWND owner = reinterpret_cast<HWND>(1);
  {
    // The system's class is passed as the script's own constant, because the watchdog compares
    // that pointer to choose EndDialog over DestroyWindow.
    BoxScript script(L"Error", {[&](HWND box) {
                       owner = ::GetWindow(box, GW_OWNER);
                       // Each static child is collected, since the message need not be the only
                       // one in the system's box; one exact match is enough below.
                       for (HWND text : BoxScript::Children(box, L"Static"))
                         texts.push_back(BoxScript::Text(text));
                       SaveScreen("brix-debug-box-win.png");
                       std::vector<HWND> buttons = BoxScript::Buttons(box);
                       ASSERT_EQ(buttons.size(), 1u);
                       ::SendMessageW(buttons[0], BM_CLICK, 0, 0);
                     }},
                     BoxScript::SYSTEM_BOX_CLASS);
    EXPECT_EQ(m_brix.FindFile_Debug(), 0);
    EXPECT_TRUE(script.Finished());
  }
  EXPECT_NE(error, 0);
  EXPECT_EQ(owner, nullptr);
  const std::wstring expected =
      L"error=" + std::to_wstring(error) + L" C:\\nonexistent\\halcyon\\*";
  EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end());
}

// Without a recorded error there is nothing to show.
TEST_F(BrixBoxTest, DebugWithoutAnErrorShowsNothing) {
  // Has to live until the end of the test, as its folder is what the walk is started on.
  TempTree tree;
  const std::u16string root = platform::Utf8ToUtf16(testsupport::Utf8Text(tree.Root()));
  ASSERT_EQ(m_brix.FindFile_Init(root.c_str()), 1);
  ASSERT_EQ(m_brix.FindFile_GetErrorStatus(), 0);
  // No script is running, so a box shown by mistake would hold the test here until someone closed
  // it.
  EXPECT_EQ(m_brix.FindFile_Debug(), 0);
}

}  // namespace
}  // namespace orvyn::installsupport
