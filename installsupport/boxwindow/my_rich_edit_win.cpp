/*
 * Makes a rich edit control and gives it a fixed look. The object count ties the library to the
 * objects' lifetime: the first constructor loads it and the last destructor frees it.
 * CreateWithText builds on CreateControl, and both end in ApplyDefaultFormat.
 */
#include "installsupport/boxwindow/my_rich_edit_win.h"

#include <richedit.h>

#include <string>

#include "platform/ui/messages.h"

namespace orvyn::installsupport::WinComponent {
namespace ui = orvyn::platform;
// The rich edit messages are numbered from it.
using ui::WM_USER;
namespace {

int g_richEditObjects = 0;
HMODULE g_richEditLibrary = nullptr;

// A twip is a twentieth of a point: 220 / 20 gives 11 points, and the spacing of 320 gives 16.
constexpr LONG kTextHeightTwips = 220;
constexpr COLORREF kTextColour = 0xFF0000;
constexpr BYTE kLineSpacingRule = 4;
constexpr LONG kLineSpacingTwips = 320;

}  // namespace

MyRichEdit::MyRichEdit() {
  if (g_richEditObjects++ == 0)
    g_richEditLibrary = ::LoadLibraryW(RICH_EDIT_LIBRARY);
}

// The base destructor would destroy the window too late, after the library is freed; when it runs,
// it finds m_window already null.
MyRichEdit::~MyRichEdit() {
  // The control's code goes with the library: its window goes first.
  DestroyOwnWindow();
  if (--g_richEditObjects == 0 && g_richEditLibrary != nullptr) {
    ::FreeLibrary(g_richEditLibrary);
    g_richEditLibrary = nullptr;
  }
}

void MyRichEdit::ApplyDefaultFormat() {
  if (m_window == nullptr)
    return;
  ::SendMessageW(m_window, EM_SETBKGNDCOLOR, 0, 0);

  CHARFORMAT2W character{};
  character.cbSize = sizeof character;
  // The control applies just the fields named in the mask; the rest of the zeroed structure is
  // ignored.
  character.dwMask = CFM_SIZE | CFM_COLOR | CFM_CHARSET | CFM_FACE;
  character.yHeight = kTextHeightTwips;
  character.crTextColor = kTextColour;
  character.bCharSet = SHIFTJIS_CHARSET;
  ::lstrcpynW(character.szFaceName, RICH_EDIT_FACE, LF_FACESIZE);
  ::SendMessageW(m_window, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&character));

  PARAFORMAT2 paragraph{};
  paragraph.cbSize = sizeof paragraph;
  paragraph.dwMask = PFM_LINESPACING;
  paragraph.bLineSpacingRule = kLineSpacingRule;
  paragraph.dyLineSpacing = kLineSpacingTwips;
  ::SendMessageW(m_window, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&paragraph));
}

bool MyRichEdit::CreateControl(int x, int y, int width, int height, MyWnd& owner) {
  const DWORD style =
      ui::WS_CHILD | ui::WS_VISIBLE | WS_VSCROLL | ES_READONLY | ES_AUTOVSCROLL | ES_MULTILINE;
  // Fails when the window class is unknown, as when the library could not be loaded.
  if (!CreateChildControl(RICH_EDIT_CLASS, u"", style, x, y, width, height, owner))
    return false;
  ApplyDefaultFormat();
  return true;
}

bool MyRichEdit::CreateWithText(int x, int y, int width, int height, std::u16string_view text,
                                MyWnd& owner) {
  if (!CreateControl(x, y, width, height, owner))
    return false;
  const std::wstring content(text.begin(), text.end());
  ::SetWindowTextW(m_window, content.c_str());
  // The text set replaces the characters the format was given to.
  ApplyDefaultFormat();
  return true;
}

}  // namespace orvyn::installsupport::WinComponent
