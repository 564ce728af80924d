#include "platform/ui/win32_api.h"

#include <richedit.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "installsupport/boxwindow/cmy_font_win.h"
#include "installsupport/boxwindow/modal_window_win.h"
#include "installsupport/boxwindow/my_bmp_btn_win.h"
#include "installsupport/boxwindow/my_bmp_win.h"
#include "installsupport/boxwindow/my_btn_win.h"
#include "installsupport/boxwindow/my_check_box_win.h"
#include "installsupport/boxwindow/my_combo_box_win.h"
#include "installsupport/boxwindow/my_label_win.h"
#include "installsupport/boxwindow/my_progress_win.h"
#include "installsupport/boxwindow/my_rich_edit_win.h"
#include "installsupport/exports/tests/box_script_win.h"
#include "platform/core/environment.h"
#include "platform/ui/messages.h"
#include "platform/ui/progress_bar.h"
#include "platform/ui/window.h"
#include "testsupport/host_path.h"
#include "testsupport/run_program.h"

namespace orvyn::installsupport::WinComponent {
namespace {

namespace ui = orvyn::platform;
// The rich edit messages are numbered from it.
using ui::WM_USER;

// The test program's bitmaps (test_bitmaps_win.rc): 96 x 28, one colour inside a black frame.
constexpr int kNormalBitmap = 101;
constexpr int kHoverBitmap = 102;
constexpr int kPressedBitmap = 103;
constexpr int kFourthBitmap = 104;
constexpr int kBitmapWidth = 96;
constexpr int kBitmapHeight = 28;
constexpr COLORREF kNormalColour = ui::RGB(70, 110, 170);
constexpr COLORREF kHoverColour = ui::RGB(60, 160, 80);
constexpr COLORREF kPressedColour = ui::RGB(190, 60, 50);

constexpr const wchar_t* kTitle = L"Controls";

// Keeps a picture of the screen where ORVYN_SCREENSHOT_DIR names a folder, taken by the Linux
// build's screenshot program.
void SaveScreen(const std::string& name) {
  const auto folder = platform::GetEnvironmentValue("ORVYN_SCREENSHOT_DIR");
  if (!folder)
    return;
  testsupport::RunProgram({ORVYN_SCREENSHOT_PROGRAM, testsupport::HostPath(*folder) + "/" + name});
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

// The colour just inside a window's frame, as it shows on screen.
COLORREF InsideColour(HWND window) {
  HDC context = ::GetDC(window);
  const COLORREF colour = ::GetPixel(context, 3, 3);
  ::ReleaseDC(window, context);
  return colour;
}

struct Click {
  int count = 0;
  void* data = nullptr;
};

void CountClick(void* data) {
  auto* click = static_cast<Click*>(data);
  ++click->count;
  click->data = data;
}

// A modal window holding one control of every class, which records the keys its controls pass
// to it.
class ControlsWindow final : public ModalWindow {
 public:
  struct ChildKey {
    int controlId;
    UINT key;
  };

  void OnCreate() override {
    label.Create(10, 10, 300, 20, u"Every control of the set", *this);
    button.Create(10, 40, 100, 26, u"Push", *this);
    checkBox.Create(120, 40, 120, 26, u"Check me", *this);
    comboBox.Create(250, 40, 150, 120, *this);
    for (const wchar_t* item : {L"First", L"Second", L"Third"})
      ::SendMessageW(comboBox.Window(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    ::SendMessageW(comboBox.Window(), CB_SETCURSEL, 1, 0);
    progress.Create(10, 80, 390, 20, *this);
    ::SendMessageW(progress.Window(), ui::PBM_SETPOS, 60, 0);
    for (MyBmpBtn* bitmapButton : {&first, &second}) {
      bitmapButton->SetBitmaps(kNormalBitmap, kHoverBitmap, kPressedBitmap, kFourthBitmap);
      bitmapButton->SetTextColour(ui::RGB(255, 255, 255));
      FontValues values;
      values.height = -13;
      values.weight = FW_BOLD;
      bitmapButton->Font().Create(values, u"Tahoma");
    }
    first.SetText(u"First");
    second.SetText(u"Second");
    first.CreateAtBitmapSize(10, 110, *this);
    // Centred on (170, 124): the same row, 112 pixels to the right.
    second.CreateCentered(170, 124, *this);
    first.SetClick(&CountClick, &firstClicks);
    second.SetClick(&CountClick, &secondClicks);
    richEdit.CreateWithText(10, 150, 570, 100, u"Rich text\r\nof two lines", *this);
  }
  void OnKeyDown(UINT key) override { keys.push_back(key); }
  void OnChildKeyDown(int controlId, UINT key) override { childKeys.push_back({controlId, key}); }

  MyLabel label;
  MyBtn button;
  MyCheckBox checkBox;
  MyComboBox comboBox;
  MyProgress progress;
  MyBmpBtn first;
  MyBmpBtn second;
  MyRichEdit richEdit;
  Click firstClicks;
  Click secondClicks;
  std::vector<UINT> keys;
  std::vector<ChildKey> childKeys;
};

class WindowClassesTest : public ::testing::Test {
 protected:
  void SetUp() override { SetBoxInstance(::GetModuleHandleW(nullptr)); }

  // Runs the window modally while the steps play on its loop.
  void Run(ControlsWindow& window, std::vector<BoxScript::Step> steps) {
    // The pointer away from the window: the bitmap buttons see only the mouse the steps make.
    ::SetCursorPos(0, 0);
    BoxScript script(kTitle, std::move(steps), L"MODAL_TEST");
    window.RunModal(nullptr, u"Controls");
    EXPECT_TRUE(script.Finished());
  }
  static BoxScript::Step Close() {
    return [](HWND box) { ::PostMessageW(box, ui::WM_CLOSE, 0, 0); };
  }
};

TEST_F(WindowClassesTest, EveryClassIsMadeInAModalWindow) {
  ControlsWindow window;
  struct Expected {
    const char* name;
    const MyWnd* control;
    const wchar_t* className;
  };
  const Expected expected[] = {
      {"label", &window.label, L"Static"},
      {"button", &window.button, L"Button"},
      {"check box", &window.checkBox, L"Button"},
      {"combo box", &window.comboBox, L"ComboBox"},
      {"progress", &window.progress, L"msctls_progress32"},
      {"first bitmap button", &window.first, BMP_BTN_CLASS},
      {"second bitmap button", &window.second, BMP_BTN_CLASS},
      {"rich edit", &window.richEdit, RICH_EDIT_CLASS},
  };
  Run(window, {[&](HWND box) {
                 int previousId = 0;
                 for (const Expected& e : expected) {
                   SCOPED_TRACE(e.name);
                   ASSERT_NE(e.control->Window(), nullptr);
                   EXPECT_EQ(::GetParent(e.control->Window()), box);
                   EXPECT_EQ(::lstrcmpiW(ClassOf(e.control->Window()).c_str(), e.className), 0);
                   EXPECT_EQ(MyWnd::FromWindow(e.control->Window()), e.control);
                   // Each control made with a parent takes the next id, four on.
                   EXPECT_EQ(::GetDlgCtrlID(e.control->Window()), e.control->ControlId());
                   if (previousId != 0) {
                     EXPECT_EQ(e.control->ControlId(), previousId + 4);
                   }
                   previousId = e.control->ControlId();
                 }
                 RECT first = BoxScript::PlaceInParent(window.first.Window());
                 RECT second = BoxScript::PlaceInParent(window.second.Window());
                 EXPECT_EQ(first.left, 10);
                 EXPECT_EQ(first.top, 110);
                 EXPECT_EQ(first.right - first.left, kBitmapWidth);
                 EXPECT_EQ(first.bottom - first.top, kBitmapHeight);
                 EXPECT_EQ(second.left, 170 - kBitmapWidth / 2);
                 EXPECT_EQ(second.top, 124 - kBitmapHeight / 2);
                 EXPECT_EQ(InsideColour(window.first.Window()), kNormalColour);
                 EXPECT_EQ(::SendMessageW(window.progress.Window(), ui::PBM_GETPOS, 0, 0), 60);
                 SaveScreen("window-classes-win.png");
               },
               Close()});
  // The objects outlive their windows, which are gone with the loop.
  EXPECT_EQ(window.button.Window(), nullptr);
  EXPECT_EQ(window.richEdit.Window(), nullptr);
}

// A class the set registered for its own windows is given back with the last of them: the
// library that holds the class's procedure may be unloaded, and a class left behind would send
// the next window's messages there.
TEST_F(WindowClassesTest, ClassesGoWithTheirLastWindow) {
  WNDCLASSW found{};
  auto owner = std::make_unique<MyWnd>();
  ASSERT_TRUE(owner->Create(100, 100, 300, 200, u"Owner", nullptr));
  auto first = std::make_unique<MyBmpBtn>();
  auto second = std::make_unique<MyBmpBtn>();
  ASSERT_TRUE(first->CreateButton(10, 10, 96, 28, *owner));
  ASSERT_TRUE(second->CreateButton(10, 50, 96, 28, *owner));
  first.reset();
  EXPECT_TRUE(::GetClassInfoW(BoxInstance(), BMP_BTN_CLASS, &found));
  second.reset();
  EXPECT_FALSE(::GetClassInfoW(BoxInstance(), BMP_BTN_CLASS, &found));
  EXPECT_TRUE(::GetClassInfoW(BoxInstance(), MYWND_CLASS_NAME, &found));
  owner.reset();
  EXPECT_FALSE(::GetClassInfoW(BoxInstance(), MYWND_CLASS_NAME, &found));
}

// Run over an owner object, the window is owned by the owner's window, which takes no input
// meanwhile.
TEST_F(WindowClassesTest, AModalWindowRunsOverItsOwnerObject) {
  MyWnd owner;
  ASSERT_TRUE(owner.Create(100, 100, 640, 480, u"Owner", nullptr));
  ::ShowWindow(owner.Window(), ui::SW_SHOW);
  HWND ownedBy = nullptr;
  bool ownerEnabled = true;
  ControlsWindow window;
  {
    BoxScript script(kTitle, {[&](HWND box) {
                       ownedBy = ::GetWindow(box, GW_OWNER);
                       ownerEnabled = ::IsWindowEnabled(owner.Window()) != FALSE;
                       ::PostMessageW(box, ui::WM_CLOSE, 0, 0);
                     }},
                     L"MODAL_TEST");
    window.DoModal(&owner, u"Controls");
    EXPECT_TRUE(script.Finished());
  }
  EXPECT_EQ(ownedBy, owner.Window());
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(::IsWindowEnabled(owner.Window()));
}

// A font and a bitmap are let go of when their holder is deleted through the root of the set.
TEST_F(WindowClassesTest, FontsAndBitmapsGoWithTheirHolders) {
  auto font = std::make_unique<CMyFont>();
  ASSERT_TRUE(font->Create(FontValues{}, u"Tahoma"));
  HFONT fontHandle = font->Handle();
  ASSERT_TRUE(font->Create(FontValues{}, u"Tahoma"));
  // Made anew, the first font is gone.
  EXPECT_EQ(::GetObjectType(fontHandle), 0u);
  fontHandle = font->Handle();
  EXPECT_EQ(::GetObjectType(fontHandle), static_cast<DWORD>(OBJ_FONT));

  auto bitmap = std::make_unique<MyBmp>();
  ASSERT_TRUE(bitmap->Load(kHoverBitmap, ::GetModuleHandleW(nullptr)));
  EXPECT_EQ(bitmap->Width(), kBitmapWidth);
  EXPECT_EQ(bitmap->Height(), kBitmapHeight);
  // Id 0 keeps what is held.
  EXPECT_FALSE(bitmap->Load(0, ::GetModuleHandleW(nullptr)));
  EXPECT_EQ(bitmap->Id(), kHoverBitmap);
  HBITMAP bitmapHandle = bitmap->Handle();
  EXPECT_EQ(::GetObjectType(bitmapHandle), static_cast<DWORD>(OBJ_BITMAP));

  std::unique_ptr<MyObj> fontHolder = std::move(font);
  std::unique_ptr<MyObj> bitmapHolder = std::move(bitmap);
  fontHolder.reset();
  bitmapHolder.reset();
  EXPECT_EQ(::GetObjectType(fontHandle), 0u);
  EXPECT_EQ(::GetObjectType(bitmapHandle), 0u);
}

// A bitmap that is not among the resources is reported in the component's error box and leaves
// none.
TEST_F(WindowClassesTest, AMissingBitmapIsReported) {
  std::wstring text;
  BoxScript script(L"KVRQ Error", {[&](HWND box) {
                     text = BoxScript::Text(BoxScript::TextArea(box));
                     ::SendMessageW(box, ui::WM_CLOSE, 0, 0);
                   }});
  MyBmp bitmap;
  EXPECT_FALSE(bitmap.Load(999, ::GetModuleHandleW(nullptr)));
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(text, L"ErrorCode:" + std::to_wstring(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(bitmap.Handle(), nullptr);
  EXPECT_EQ(bitmap.Width(), 0);
}

// Records the operations the window base turns messages into.
class RecordingWnd final : public MyWnd {
 public:
  void OnTimer() override { seen.push_back("timer"); }
  void OnLButtonDown() override { seen.push_back("left button"); }
  void OnDrawItem(const DRAWITEMSTRUCT& item) override {
    seen.push_back("draw item " + std::to_string(item.CtlID));
  }
  void OnCtlColorStatic(HDC, HWND control) override {
    seen.push_back("static colour " + std::to_string(reinterpret_cast<uintptr_t>(control)));
  }
  void OnKeyDown(UINT key) override { seen.push_back("key " + std::to_string(key)); }

  std::vector<std::string> seen;
};

struct MessageCase {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::string operation;
};

std::vector<MessageCase> MessageCases(DRAWITEMSTRUCT& item, HWND control) {
  item.CtlID = 7;
  return {
      {ui::WM_TIMER, 1, 0, "timer"},
      {ui::WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3), "left button"},
      {ui::WM_DRAWITEM, 7, reinterpret_cast<LPARAM>(&item), "draw item 7"},
      {WM_CTLCOLORSTATIC, 0, reinterpret_cast<LPARAM>(control),
       "static colour " + std::to_string(reinterpret_cast<uintptr_t>(control))},
      {ui::WM_KEYDOWN, 'Q', 0, "key 81"},
  };
}

void ExpectOperations(HWND window, RecordingWnd& object, HWND control) {
  DRAWITEMSTRUCT item{};
  for (const MessageCase& c : MessageCases(item, control)) {
    SCOPED_TRACE(c.operation);
    object.seen.clear();
    ::SendMessageW(window, c.message, c.wParam, c.lParam);
    EXPECT_EQ(object.seen, std::vector<std::string>{c.operation});
  }
}

// A dialog of no controls, laid out in memory as a resource's would be.
struct alignas(4) EmptyDialog {
  DLGTEMPLATE dialog{ui::WS_POPUP, 0, 0, 0, 0, 100, 50};
  WORD menu = 0;
  WORD windowClass = 0;
  WORD title = 0;
};

int g_ownDialogCalls = 0;

INT_PTR CALLBACK OwnDialogProcedure(HWND, UINT, WPARAM, LPARAM) {
  ++g_ownDialogCalls;
  return 0;
}

// Timers, presses, owner drawing, static colours and keys become the base's operations, in a
// window the base makes itself and in dialogs, its own and subclassed.
TEST_F(WindowClassesTest, TheWindowBaseTurnsMessagesIntoOperations) {
  ControlsWindow window;
  Run(window, {[&](HWND box) {
                 HWND label = window.label.Window();
                 const int lastId = window.richEdit.ControlId();
                 RecordingWnd own;
                 ASSERT_TRUE(own.Create(50, 50, 200, 100, u"Own", box));
                 EXPECT_EQ(ClassOf(own.Window()), MYWND_CLASS_NAME);
                 EXPECT_EQ(::GetWindow(own.Window(), GW_OWNER), box);
                 EXPECT_EQ(own.ControlId(), lastId + 4);
                 EXPECT_FALSE(own.IsDialog());
                 ExpectOperations(own.Window(), own, label);

                 EmptyDialog empty;
                 RecordingWnd bound;
                 HWND dialog = ::CreateDialogIndirectParamW(
                     ::GetModuleHandleW(nullptr), &empty.dialog, box,
                     reinterpret_cast<DLGPROC>(&MyWndWindowProc), reinterpret_cast<LPARAM>(&bound));
                 ASSERT_NE(dialog, nullptr);
                 EXPECT_EQ(bound.Window(), dialog);
                 EXPECT_TRUE(bound.IsDialog());
                 ExpectOperations(dialog, bound, label);
                 ::DestroyWindow(dialog);
                 EXPECT_EQ(bound.Window(), nullptr);

                 g_ownDialogCalls = 0;
                 HWND other = ::CreateDialogIndirectParamW(
                     ::GetModuleHandleW(nullptr), &empty.dialog, box, &OwnDialogProcedure, 0);
                 ASSERT_NE(other, nullptr);
                 RecordingWnd subclassed;
                 subclassed.Attach(other);
                 EXPECT_TRUE(subclassed.IsDialog());
                 const int callsBefore = g_ownDialogCalls;
                 ExpectOperations(other, subclassed, label);
                 // Every message went on to the dialog's own procedure.
                 EXPECT_EQ(g_ownDialogCalls - callsBefore, 5);
                 EXPECT_TRUE(subclassed.Detach());
                 EXPECT_EQ(::GetWindowLongPtrW(other, DWLP_DLGPROC),
                           reinterpret_cast<LONG_PTR>(&OwnDialogProcedure));
                 ::DestroyWindow(other);
               },
               Close()});
}

enum class Control { Button, ComboBox, CheckBox };

struct KeyCase {
  const char* name;
  Control control;
  UINT key;
  std::vector<UINT> ownerKeys;
  bool childKey;  // the owner got the key with the control's id
  bool dropped;   // the combo box's list afterwards
};

// Keys reach a control as the system delivers them to the focused window.
TEST_F(WindowClassesTest, ControlsPassTheirKeysOn) {
  const KeyCase cases[] = {
      {"button enter", Control::Button, VK_RETURN, {}, true, false},
      {"button left", Control::Button, VK_LEFT, {}, true, false},
      {"button down", Control::Button, VK_DOWN, {}, true, false},
      {"button tab", Control::Button, VK_TAB, {VK_TAB}, false, false},
      {"button letter", Control::Button, 'Y', {'Y'}, false, false},
      {"combo box tab", Control::ComboBox, VK_TAB, {VK_TAB}, false, false},
      {"combo box enter opens", Control::ComboBox, VK_RETURN, {}, false, true},
      {"combo box enter closes", Control::ComboBox, VK_RETURN, {}, false, false},
      {"combo box letter", Control::ComboBox, 'Y', {}, false, false},
      {"check box tab", Control::CheckBox, VK_TAB, {VK_TAB}, false, false},
      {"check box enter", Control::CheckBox, VK_RETURN, {}, false, false},
      {"check box letter", Control::CheckBox, 'Y', {}, false, false},
  };
  ControlsWindow window;
  auto target = [&](Control control) -> MyWnd& {
    switch (control) {
      case Control::Button:
        return window.button;
      case Control::ComboBox:
        return window.comboBox;
      case Control::CheckBox:
        break;
    }
    return window.checkBox;
  };
  std::vector<BoxScript::Step> steps;
  for (const KeyCase& c : cases) {
    steps.push_back([&](HWND) {
      window.keys.clear();
      window.childKeys.clear();
      HWND control = target(c.control).Window();
      ::SetFocus(control);
      ::SendMessageW(control, ui::WM_KEYDOWN, c.key, 0);
    });
    // The list opens or closes from a posted message, handled before the next step.
    steps.push_back([&](HWND) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(window.keys, c.ownerKeys);
      if (c.childKey) {
        ASSERT_EQ(window.childKeys.size(), 1u);
        EXPECT_EQ(window.childKeys[0].controlId, window.button.ControlId());
        EXPECT_EQ(window.childKeys[0].key, c.key);
      } else {
        EXPECT_TRUE(window.childKeys.empty());
      }
      EXPECT_EQ(::SendMessageW(window.comboBox.Window(), CB_GETDROPPEDSTATE, 0, 0) != 0, c.dropped);
    });
  }
  steps.push_back(Close());
  Run(window, steps);
}

enum class Mouse { Move, Down, Up, Leave };

struct MouseStep {
  int button;  // 0 the first bitmap button, 1 the second
  Mouse event;
  COLORREF shown;
  std::array<bool, 2> hovered;
  std::array<int, 2> clicks;  // so far
};

// Closes the window once a condition holds, checked from its own loop between its messages.
class CloseWhen {
 public:
  CloseWhen(HWND window, std::function<bool()> condition)
      : m_window(window), m_condition(std::move(condition)) {
    s_current = this;
    m_timer = ::SetTimer(nullptr, 0, 20, &CloseWhen::OnTick);
  }
  ~CloseWhen() {
    ::KillTimer(nullptr, m_timer);
    s_current = nullptr;
  }
  CloseWhen(const CloseWhen&) = delete;
  CloseWhen& operator=(const CloseWhen&) = delete;

  bool Held() const { return m_held; }

 private:
  static void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD) {
    CloseWhen* self = s_current;
    if (self == nullptr || self->m_held || !self->m_condition())
      return;
    self->m_held = true;
    ::PostMessageW(self->m_window, ui::WM_CLOSE, 0, 0);
  }

  static inline CloseWhen* s_current = nullptr;
  HWND m_window;
  std::function<bool()> m_condition;
  UINT_PTR m_timer = 0;
  bool m_held = false;
};

// The mouse as the system reports it to the bitmap buttons, all in one go: the pointer is away
// from them, and a leave the system may answer a move's request for tracking with comes only
// after the table.
TEST_F(WindowClassesTest, BitmapButtonsHoverPressAndClickAcrossTheGroup) {
  const MouseStep mouse[] = {
      {0, Mouse::Move, kHoverColour, {true, false}, {0, 0}},
      {1, Mouse::Move, kHoverColour, {false, true}, {0, 0}},
      {1, Mouse::Down, kPressedColour, {false, true}, {0, 0}},
      {1, Mouse::Up, kHoverColour, {false, true}, {0, 1}},
      {1, Mouse::Leave, kNormalColour, {false, false}, {0, 1}},
      // A press given up: the button left in between.
      {0, Mouse::Move, kHoverColour, {true, false}, {0, 1}},
      {0, Mouse::Down, kPressedColour, {true, false}, {0, 1}},
      {0, Mouse::Leave, kNormalColour, {false, false}, {0, 1}},
      {0, Mouse::Up, kHoverColour, {false, false}, {0, 1}},
      {0, Mouse::Move, kHoverColour, {true, false}, {0, 1}},
      {0, Mouse::Down, kPressedColour, {true, false}, {0, 1}},
      {0, Mouse::Up, kHoverColour, {true, false}, {1, 1}},
  };
  ControlsWindow window;
  std::array<MyBmpBtn*, 2> buttons{&window.first, &window.second};
  std::unique_ptr<CloseWhen> rested;
  COLORREF restingColour = 0;
  Run(window, {[&](HWND box) {
        const UINT messages[] = {ui::WM_MOUSEMOVE, ui::WM_LBUTTONDOWN, ui::WM_LBUTTONUP,
                                 ui::WM_MOUSELEAVE};
        for (size_t i = 0; i < std::size(mouse); ++i) {
          SCOPED_TRACE(i);
          const MouseStep& step = mouse[i];
          HWND button = buttons[step.button]->Window();
          ::SendMessageW(button, messages[static_cast<int>(step.event)], 0, MAKELPARAM(5, 5));
          EXPECT_EQ(InsideColour(button), step.shown);
          EXPECT_EQ(window.first.State().Hovered(), step.hovered[0]);
          EXPECT_EQ(window.second.State().Hovered(), step.hovered[1]);
          EXPECT_EQ(window.firstClicks.count, step.clicks[0]);
          EXPECT_EQ(window.secondClicks.count, step.clicks[1]);
        }
        EXPECT_EQ(window.firstClicks.data, &window.firstClicks);
        // A move with the pointer over the button asks to be told when it leaves, and then it
        // leaves: the window closes once the leave has come (the script's watchdog closes it
        // otherwise).
        RECT place{};
        ::GetWindowRect(window.first.Window(), &place);
        ::SetCursorPos((place.left + place.right) / 2, (place.top + place.bottom) / 2);
        ::SendMessageW(window.first.Window(), ui::WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        ::SetCursorPos(0, 0);
        rested = std::make_unique<CloseWhen>(box, [&] {
          if (window.first.State().Hovered())
            return false;
          restingColour = InsideColour(window.first.Window());
          return true;
        });
      }});
  ASSERT_NE(rested, nullptr);
  EXPECT_TRUE(rested->Held());
  EXPECT_EQ(restingColour, kNormalColour);
}

TEST_F(WindowClassesTest, TheRichEditShowsItsFormat) {
  ControlsWindow window;
  Run(window, {[&](HWND) {
                 HWND edit = window.richEdit.Window();
                 ASSERT_NE(edit, nullptr);
                 EXPECT_NE(::GetWindowLongW(edit, GWL_STYLE) & ES_READONLY, 0);
                 EXPECT_NE(::GetWindowLongW(edit, GWL_STYLE) & ES_MULTILINE, 0);
                 ::SendMessageW(edit, EM_SETSEL, 0, -1);
                 CHARFORMAT2W character{};
                 character.cbSize = sizeof character;
                 ::SendMessageW(edit, EM_GETCHARFORMAT, SCF_SELECTION,
                                reinterpret_cast<LPARAM>(&character));
                 EXPECT_EQ(character.yHeight, 220);
                 EXPECT_EQ(character.crTextColor, 0xFF0000u);
                 EXPECT_EQ(character.bCharSet, SHIFTJIS_CHARSET);
                 EXPECT_EQ(std::wstring(character.szFaceName), RICH_EDIT_FACE);
                 const DWORD wanted = CFM_SIZE | CFM_COLOR | CFM_CHARSET | CFM_FACE;
                 // The same for every character of the text.
                 EXPECT_EQ(character.dwMask & wanted, wanted);
                 PARAFORMAT2 paragraph{};
                 paragraph.cbSize = sizeof paragraph;
                 ::SendMessageW(edit, EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&paragraph));
                 EXPECT_EQ(paragraph.bLineSpacingRule, 4);
                 EXPECT_EQ(paragraph.dyLineSpacing, 320);
                 // The background is black below the text.
                 RECT client{};
                 ::GetClientRect(edit, &client);
                 HDC context = ::GetDC(edit);
                 EXPECT_EQ(::GetPixel(context, client.right - 3, client.bottom - 3),
                           ui::RGB(0, 0, 0));
                 ::ReleaseDC(edit, context);
                 EXPECT_NE(::GetModuleHandleW(RICH_EDIT_LIBRARY), nullptr);
               },
               Close()});
}

// The rich edit library stays loaded while any rich edit object lives.
TEST_F(WindowClassesTest, TheRichEditLibraryGoesWithTheLastRichEdit) {
  ASSERT_EQ(::GetModuleHandleW(RICH_EDIT_LIBRARY), nullptr);
  auto first = std::make_unique<MyRichEdit>();
  auto second = std::make_unique<MyRichEdit>();
  EXPECT_NE(::GetModuleHandleW(RICH_EDIT_LIBRARY), nullptr);
  first.reset();
  EXPECT_NE(::GetModuleHandleW(RICH_EDIT_LIBRARY), nullptr);
  second.reset();
  EXPECT_EQ(::GetModuleHandleW(RICH_EDIT_LIBRARY), nullptr);
}

}  // namespace
}  // namespace orvyn::installsupport::WinComponent
