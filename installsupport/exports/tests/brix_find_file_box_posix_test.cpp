/*
 * Runs the library's modal boxes through its exports on a GTK display and checks their answers and
 * what showed on screen. An export returns only once its box is gone, so each test makes a
 * BoxScript first, whose steps act on the box while the call is under way. Steps write what they
 * see into the test's locals, and the checks follow the call. The long-message test also times the
 * layout, and the last test follows a failed walk into the debug box.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "installsupport/boxwindow/tests/box_script.h"
#include "installsupport/exports/tests/brix_library.h"
#include "testsupport/screen_picture.h"

namespace orvyn::installsupport {
namespace {

using WinComponent::BoxScript;

// Processor time the calling thread has used, as one number: 2 s and 500,000,000 ns give 2.5. Only
// the difference of two readings on the same thread is of use.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

class BrixBoxTest : public ::testing::Test {
 protected:
  // The library is checked before the display, so one that does not load fails the test even on a
  // machine where the rest would be skipped.
  void SetUp() override {
    ASSERT_TRUE(m_brix.Loaded()) << m_brix.Problem();
    if (!gtk_init_check(nullptr, nullptr))
      GTEST_SKIP() << "no display";
  }

  // The key is captured by value, as the step runs after this call has returned.
  static BoxScript::Step Key(guint keyval) {
    return [=](GtkWindow* box) { BoxScript::SendKey(box, keyval); };
  }

  BrixLibrary m_brix;
};

TEST_F(BrixBoxTest, InjectedKeysAnswerTheButtonIndex) {
  {
    // "(&N)" makes N the access key of the second button, index 1, so the answer is 2 without Tab
    // or Enter.
    BoxScript script("Uninstall", {Key(GDK_KEY_n)});
    EXPECT_EQ(m_brix.FindFile_DoModal_With_2Buttons(nullptr, u"Uninstall", u"Keep your settings?",
                                                    u"Yes(&Y)", u"No(&N)", 0, 1),
              2);
    EXPECT_TRUE(script.Finished());
  }
  {
    // The default index 1 is "No"; Tab moves on to index 2 and Enter presses it, which answers 3.
    BoxScript script("Uninstall", {Key(GDK_KEY_Tab), Key(GDK_KEY_Return)});
    EXPECT_EQ(m_brix.FindFile_DoModal_With_3Buttons(nullptr, u"Uninstall", u"Remove everything?",
                                                    u"Yes", u"No", u"Cancel", 1, 2),
              3);
    EXPECT_TRUE(script.Finished());
  }
}

TEST_F(BrixBoxTest, OwnerComesBackToTheFrontAfterTheBox) {
  GtkWidget* owner = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(owner), "Installer");
  gtk_widget_show_all(owner);
  // Starts as true so that the check after the box fails if the step did not run.
  bool ownerSensitive = true;
  {
    BoxScript script("Notice", {[&](GtkWindow* box) {
                       ownerSensitive = gtk_widget_get_sensitive(owner);
                       BoxScript::SendKey(box, GDK_KEY_Return);
                     }});
    EXPECT_EQ(
        m_brix.FindFile_DoModal_With_1Button(GTK_WINDOW(owner), u"Notice", u"Done.", u"OK", 0, 3),
        1);
  }
  EXPECT_FALSE(ownerSensitive);
  EXPECT_TRUE(gtk_widget_get_sensitive(owner));
  EXPECT_NE(m_brix.FindFile_ForegroundWindow(GTK_WINDOW(owner)), 0);
  gtk_widget_destroy(owner);
}

// A text of 40,000 characters in a language: its sentence, repeated, joined as the language
// joins sentences, with a line break after every tenth.
struct LongMessage {
  const char* language;
  std::u16string_view sentence;
  std::u16string_view joint;
};

// The English sentence has 74 characters and its blank one more, so 534 rounds of 75 reach 40,050
// and the cut takes 50 off.
std::u16string Repeated(const LongMessage& text) {
  std::u16string message;
  for (int i = 0; message.size() < 40000; ++i) {
    message += text.sentence;
    message += (i % 10 == 9) ? u"\n" : text.joint;
  }
  message.resize(40000);
  return message;
}

class BrixLongBoxTest : public BrixBoxTest, public ::testing::WithParamInterface<LongMessage> {};

// A message far taller than the screen: the box, its text and its buttons stay within the work
// area, the text scrolls, and the box is on screen at once, whether the text breaks at blanks or,
// as Japanese does, between any two characters.
TEST_P(BrixLongBoxTest, AVeryLongMessageFitsTheScreenAndAppearsAtOnce) {
  const std::u16string message = Repeated(GetParam());
  GdkRectangle area{};
  GdkRectangle frame{};
  std::vector<GdkRectangle> buttons;
  double appearedSeconds = -1;
  // The box is laid out and shown on this thread: its processor time is what the layout costs,
  // whatever else the machine runs meanwhile.
  const double start = ThreadSeconds();
  {
    BoxScript script(
        "Long notice",
        {[&](GtkWindow* box) {
           // Read before anything else, so that the measuring below does not count as the box's
           // layout.
           appearedSeconds = ThreadSeconds() - start;
           GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(box));
           gdk_window_get_frame_extents(window, &frame);
           gdk_monitor_get_workarea(
               gdk_display_get_monitor_at_window(gdk_display_get_default(), window), &area);
           // The buttons' places are relative to the box's window, the frame is in screen
           // coordinates: with an origin of 300, a button at 20 lies at 320.
           int originX = 0;
           int originY = 0;
           gdk_window_get_origin(window, &originX, &originY);
           for (GtkWidget* button : BoxScript::Buttons(box)) {
             GtkAllocation place;
             gtk_widget_get_allocation(button, &place);
             buttons.push_back({originX + place.x, originY + place.y, place.width, place.height});
           }
         },
         // A tick later, once it is drawn.
         [](GtkWindow* box) {
           testsupport::SaveScreen(std::string("long-box-") + GetParam().language + ".png");
           BoxScript::SendKey(box, GDK_KEY_Return);
         }});
    EXPECT_EQ(m_brix.FindFile_DoModal_With_2Buttons(nullptr, u"Long notice", message.c_str(), u"OK",
                                                    u"Cancel", 0, 3),
              1);
    EXPECT_TRUE(script.Finished());
  }
  const auto inside = [](const GdkRectangle& inner, const GdkRectangle& outer) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
  };
  // The area stays zero when the step did not run, and comparing rectangles would then tell
  // nothing.
  ASSERT_GT(area.height, 0);
  EXPECT_TRUE(inside(frame, area)) << frame.x << "," << frame.y << " " << frame.width << "x"
                                   << frame.height << " in " << area.width << "x" << area.height;
  ASSERT_EQ(buttons.size(), 2u);
  for (const GdkRectangle& button : buttons) {
    EXPECT_TRUE(inside(button, frame)) << button.x << "," << button.y;
    EXPECT_GT(button.width, 0);
  }
  // Laid out in 4 s of processor time before; a bound well above what it takes now.
  EXPECT_LT(appearedSeconds, 2.0);
  RecordProperty("appeared_ms", static_cast<int>(appearedSeconds * 1000));
}

// The language becomes the suffix of the test's name, so it has to be unique here and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Languages, BrixLongBoxTest,
    ::testing::Values(
        LongMessage{"en",
                    u"Close the game before the installer goes on, or your settings may be "
                    u"lost.",
                    u" "},
        LongMessage{
            "ja",
            u"インストールを続ける前にゲームを終了してください。設定が失われることがあります。",
            u""}),
    [](const ::testing::TestParamInfo<LongMessage>& info) { return info.param.language; });

TEST_F(BrixBoxTest, DebugShowsTheWalkError) {
  ASSERT_EQ(m_brix.FindFile_Init(u"/nonexistent/halcyon"), 0);
  std::string shown;
  {
    BoxScript script("Error", {[&](GtkWindow* box) {
                       AtkObject* text = gtk_widget_get_accessible(BoxScript::TextArea(box));
                       // The name belongs to the accessible object, so it is copied while the box
                       // still exists.
                       shown = atk_object_get_name(text);
                       BoxScript::SendKey(box, GDK_KEY_Return);
                     }});
    EXPECT_EQ(m_brix.FindFile_Debug(), 0);
    EXPECT_TRUE(script.Finished());
  }
  EXPECT_EQ(shown, "error=2 /nonexistent/halcyon/*");
}

}  // namespace
}  // namespace orvyn::installsupport
