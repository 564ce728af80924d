#include "platform/dialogs/win32_dialogs_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialogs/file_picker.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/tests/screen/backup_request.h"
#include "platform/dialogs/wait_cursor.h"
#include "platform/ui/hwnd.h"
#include "testsupport/temp_folder.h"

namespace orvyn::platform {
namespace {

using Clock = std::chrono::steady_clock;

std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  ::GetWindowTextW(window, text, static_cast<int>(std::size(text)));
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[257] = {};
  ::GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return name;
}

BOOL CALLBACK AddShownDialog(HWND window, LPARAM list) {
  DWORD process = 0;
  ::GetWindowThreadProcessId(window, &process);
  if (process == ::GetCurrentProcessId() && ::IsWindowVisible(window) &&
      ClassOf(window) == L"#32770")
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

// The shown dialogs of this process, top first.
std::vector<HWND> ShownDialogs() {
  std::vector<HWND> dialogs;
  ::EnumWindows(AddShownDialog, reinterpret_cast<LPARAM>(&dialogs));
  return dialogs;
}

// The dialog in front: the one no other shown dialog is owned by, passing over one that is
// still going away.
HWND FrontDialog(HWND goingAway) {
  const std::vector<HWND> dialogs = ShownDialogs();
  for (HWND candidate : dialogs) {
    if (candidate == goingAway)
      continue;
    bool covered = false;
    for (HWND other : dialogs)
      covered = covered || ::GetWindow(other, GW_OWNER) == candidate;
    if (!covered)
      return candidate;
  }
  return nullptr;
}

struct ClassSearch {
  const wchar_t* className;
  std::vector<HWND> found;
};

BOOL CALLBACK AddChildOfClass(HWND child, LPARAM data) {
  auto* search = reinterpret_cast<ClassSearch*>(data);
  if (ClassOf(child) == search->className)
    search->found.push_back(child);
  return TRUE;
}

// The child windows of a class, in the order the system lists them.
std::vector<HWND> ChildrenOfClass(HWND dialog, const wchar_t* className) {
  ClassSearch search{className, {}};
  ::EnumChildWindows(dialog, AddChildOfClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void Press(HWND dialog, int button) {
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, button)));
}

// Plays a person at the screen from a thread of its own: it waits for the dialog in front to be
// the one the next step is for and ready for it, then does the step. A dialog it acted on is left
// alone for half a second, which a dialog that the step ended takes to go. A second after the
// last step it answers whatever is still open, so a failing test never hangs; it stops after 20 s.
struct HandStep {
  std::function<bool(HWND)> ready;  // null: any dialog in front
  std::function<void(HWND)> action;
};

class ScreenHand {
 public:
  explicit ScreenHand(std::vector<HandStep> steps) : m_steps(std::move(steps)) {
    m_thread = std::thread([this] { Run(); });
  }
  ~ScreenHand() {
    m_stop = true;
    m_thread.join();
  }
  size_t StepsDone() const { return m_done; }

 private:
  void Run() {
    const auto start = Clock::now();
    auto idleSince = Clock::now();
    HWND actedOn = nullptr;
    auto actedAt = Clock::now();
    while (!m_stop && Clock::now() - start < std::chrono::seconds(20)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (Clock::now() - actedAt > std::chrono::milliseconds(500))
        actedOn = nullptr;
      HWND dialog = FrontDialog(actedOn);
      if (dialog == nullptr)
        continue;
      if (m_done < m_steps.size()) {
        const HandStep& step = m_steps[m_done];
        if (step.ready && !step.ready(dialog))
          continue;
        step.action(dialog);
        ++m_done;
        actedOn = dialog;
        actedAt = idleSince = Clock::now();
      } else if (Clock::now() - idleSince > std::chrono::seconds(1)) {
        // The steps are done; what is still open is answered with whatever it has.
        for (const int button : {IDCANCEL, IDNO, IDOK})
          Press(dialog, button);
        actedOn = dialog;
        actedAt = idleSince = Clock::now();
      }
    }
  }

  std::vector<HandStep> m_steps;
  std::atomic<size_t> m_done{0};
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

HandStep PressButton(int button) {
  return {nullptr, [button](HWND dialog) { Press(dialog, button); }};
}

HandStep CloseDialog() {
  return {nullptr, [](HWND dialog) { ::PostMessageW(dialog, WM_CLOSE, 0, 0); }};
}

// The answers whose buttons a box has, in order of the answers' numbers.
std::vector<int> ButtonsOf(HWND box) {
  std::vector<int> buttons;
  for (int answer = IDOK; answer <= IDNO; ++answer) {
    if (::GetDlgItem(box, answer) != nullptr)
      buttons.push_back(answer);
  }
  return buttons;
}

std::vector<int> Sorted(std::vector<int> values) {
  std::sort(values.begin(), values.end());
  return values;
}

TEST(ScreenBoxes, ABoxShowsTheStylesButtonsAndAnswersWithTheOnePressed) {
  struct Case {
    uint32_t style;
    int press;
  };
  const Case cases[] = {{MB_YESNO | MB_ICONQUESTION, IDNO},
                        {MB_OKCANCEL, IDOK},
                        {MB_ABORTRETRYIGNORE | MB_ICONERROR, IDIGNORE},
                        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDYES},
                        {MB_RETRYCANCEL | MB_ICONWARNING, IDRETRY}};
  for (const Case& c : cases) {
    std::vector<int> shown;
    std::wstring caption;
    ScreenHand hand({{nullptr, [&](HWND box) {
                        shown = ButtonsOf(box);
                        caption = TextOf(box);
                        Press(box, c.press);
                      }}});
    EXPECT_EQ(MessageBox(NULL_WINDOW, std::string_view("Exit HALCYON?"),
                         std::string_view("ORVYN Launcher \xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC"),
                         c.style),
              c.press)
        << std::hex << c.style;
    EXPECT_EQ(shown, Sorted(BoxButtons(c.style))) << std::hex << c.style;
    EXPECT_EQ(caption, L"ORVYN Launcher \u30a8\u30e9\u30fc");
  }
}

TEST(ScreenBoxes, ClosingABoxAnswersCancelOrOkAndAYesNoBoxMustBeAnswered) {
  struct Case {
    uint32_t style;
    int expected;
  };
  const Case cases[] = {
      {MB_OK | MB_ICONERROR, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNOCANCEL, IDCANCEL}};
  for (const Case& c : cases) {
    ScreenHand hand({CloseDialog()});
    EXPECT_EQ(MessageBox(NULL_WINDOW, std::string_view("t"), std::string_view("c"), c.style),
              c.expected)
        << std::hex << c.style;
  }
  // The close is ignored; the box stays until a button is pressed.
  ScreenHand hand({CloseDialog(), PressButton(IDYES)});
  EXPECT_EQ(MessageBox(NULL_WINDOW, std::string_view("t"), std::string_view("c"), MB_YESNO), IDYES);
  EXPECT_EQ(hand.StepsDone(), 2u);
}

TEST(ScreenBoxes, ABoxAskedForFromAnotherThreadIsAnswered) {
  ScreenHand hand({PressButton(IDRETRY)});
  int answer = 0;
  std::thread worker([&] {
    answer = MessageBox(NULL_WINDOW, std::string_view("t"), std::string_view("c"), MB_RETRYCANCEL);
  });
  worker.join();
  EXPECT_EQ(answer, IDRETRY);
}

// A shown top-level window of the test's own, destroyed at the end.
class OwnerWindow {
 public:
  OwnerWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"DialogTestOwner";
    windowClass.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
    ::RegisterClassW(&windowClass);
    m_window = ::CreateWindowExW(0, L"DialogTestOwner", L"Owner", WS_OVERLAPPEDWINDOW, 50, 50, 400,
                                 300, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::ShowWindow(m_window, SW_SHOWNORMAL);
  }
  ~OwnerWindow() { ::DestroyWindow(m_window); }
  HWND Native() const { return m_window; }
  WindowHandle Handle() const { return FromNativeWindow(m_window); }

 private:
  HWND m_window = nullptr;
};

TEST(ScreenBoxes, ABoxIsModalForItsOwnerWindow) {
  OwnerWindow owner;
  ASSERT_NE(owner.Native(), nullptr);
  HWND ownedBy = nullptr;
  bool ownerEnabled = true;
  ScreenHand hand({{nullptr, [&](HWND box) {
                      ownedBy = ::GetWindow(box, GW_OWNER);
                      ownerEnabled = ::IsWindowEnabled(owner.Native()) != FALSE;
                      Press(box, IDOK);
                    }}});
  EXPECT_EQ(MessageBox(owner.Handle(), std::string_view("Unable to update patch files."),
                       std::string_view("ORVYN Updater"), MB_OK | MB_ICONERROR),
            IDOK);
  EXPECT_EQ(ownedBy, owner.Native());
  EXPECT_FALSE(ownerEnabled);
  EXPECT_TRUE(::IsWindowEnabled(owner.Native()));
}

TEST(ScreenBoxes, TheWaitCursorShowsWhileTheWorkRunsAndTheOldOneComesBack) {
  OwnerWindow owner;
  HCURSOR arrow = ::LoadCursorA(nullptr, IDC_ARROW);
  ::SetCursor(arrow);
  {
    ScopedWaitCursor wait(owner.Handle());
    EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_WAIT));
  }
  EXPECT_EQ(::GetCursor(), arrow);
  ScopedWaitCursor nothing(NULL_WINDOW);  // no window: nothing to change
  EXPECT_EQ(::GetCursor(), arrow);
}

class ScreenPickers : public ::testing::Test {
 protected:
  FilePickerRequest SaveRequest() const { return BackupSaveRequest(m_folder); }

  testsupport::TempFolder m_temp{"picker-test"};
  std::string m_folder = m_temp.Root();
};

// The box where the picker takes the file's name.
HWND NameBox(HWND picker) {
  const std::vector<HWND> edits = ChildrenOfClass(picker, L"Edit");
  return edits.empty() ? nullptr : edits.front();
}

bool IsPicker(HWND dialog) {
  return TextOf(dialog) == L"Select a folder to store your backup file." &&
         NameBox(dialog) != nullptr && ::IsWindowVisible(NameBox(dialog));
}

// Types the name and presses the picker's own button.
HandStep ChooseName(const std::wstring& name) {
  return {IsPicker, [name](HWND picker) {
            ::SendMessageW(NameBox(picker), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
            Press(picker, IDOK);
          }};
}

// An answer to the question a picker asks over itself.
HandStep Answer(int button) {
  return {[](HWND dialog) { return !IsPicker(dialog); },
          [button](HWND box) { Press(box, button); }};
}

TEST_F(ScreenPickers, ASaveTakesThePresetNameAndTheFilterAndAddsTheDefaultExtension) {
  std::wstring preset;
  std::vector<std::wstring> filters;
  ScreenHand hand({{IsPicker,
                    [&](HWND picker) {
                      preset = TextOf(NameBox(picker));
                      for (HWND combo : ChildrenOfClass(picker, L"ComboBox"))
                        filters.push_back(TextOf(combo));
                    }},
                   ChooseName(L"mine")});
  EXPECT_EQ(ShowFilePicker(SaveRequest()), m_folder + "\\mine.fea");
  EXPECT_EQ(preset, L"ORVYNconf.fea");
  EXPECT_NE(std::find(filters.begin(), filters.end(), L"ORVYN config backup file(*.fea)"),
            filters.end());
}

TEST_F(ScreenPickers, ReplacingAnExistingFileIsAskedFirst) {
  m_temp.Write("old.fea", "x");
  // "old" becomes old.fea, which exists: the answer No goes back to the picker, Yes takes it.
  {
    ScreenHand hand({ChooseName(L"old"), Answer(IDNO), ChooseName(L"old"), Answer(IDYES)});
    EXPECT_EQ(ShowFilePicker(SaveRequest()), m_folder + "\\old.fea");
    EXPECT_EQ(hand.StepsDone(), 4u);
  }
  ScreenHand cancel({{IsPicker, [](HWND picker) { Press(picker, IDCANCEL); }}});
  EXPECT_FALSE(ShowFilePicker(SaveRequest()));
}

TEST_F(ScreenPickers, AnOpenPickerTakesOnlyAnExistingFile) {
  m_temp.Write("ORVYNconf.fea", "x");
  const FilePickerRequest request = BackupOpenRequest(m_folder);
  // A name that does not exist is refused with a notice, and the picker stays.
  ScreenHand hand({ChooseName(L"missing.fea"), Answer(IDOK), ChooseName(L"ORVYNconf.fea")});
  EXPECT_EQ(ShowFilePicker(request), m_folder + "\\ORVYNconf.fea");
  EXPECT_EQ(hand.StepsDone(), 3u);
}

TEST(DefaultExtension, EitherSlashEndsAFoldersName) {
  EXPECT_EQ(WithDefaultExtension("C:\\p.d\\backup", "fea"), "C:\\p.d\\backup.fea");
  EXPECT_EQ(WithDefaultExtension("C:\\p.d/backup", "fea"), "C:\\p.d/backup.fea");
  EXPECT_EQ(WithDefaultExtension("C:\\p\\backup.txt", "fea"), "C:\\p\\backup.txt");
}

}  // namespace
}  // namespace orvyn::platform
