/*
 * Checks on a GTK display that the library's modal boxes answer the pressed button, disable their
 * owner while open and show the walk's error. The exported calls block until the box closes, so a
 * BoxScript made beforehand presses the keys, and what its steps record is compared afterwards.
 */
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "installsupport/boxwindow/tests/box_script.h"
#include "installsupport/exports/tests/brix_library.h"

namespace orvyn::installsupport {
namespace {

using WinComponent::BoxScript;

class BrixBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fails rather than skips when the library cannot be loaded, with or without a display.
    ASSERT_TRUE(m_brix.Loaded()) << m_brix.Problem();
    if (!gtk_init_check(nullptr, nullptr))
      GTEST_SKIP() << "no display";
  }

  static BoxScript::Step Key(guint keyval) {
    return [=](GtkWindow* box) { BoxScript::SendKey(box, keyval); };
  }

  BrixLibrary m_brix;
};

TEST_F(BrixBoxTest, InjectedKeysAnswerTheButtonIndex) {
  {
    BoxScript script("Uninstall", {Key(GDK_KEY_n)});
    EXPECT_EQ(m_brix.FindFile_DoModal_With_2Buttons(nullptr, u"Uninstall", u"Keep your settings?",
                                                    u"Yes(&Y)", u"No(&N)", 0, 1),
              2);
    EXPECT_TRUE(script.Finished());
  }
  {
    // From the default index 1, Tab goes to index 2 and Enter answers 2 + 1 = 3.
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
  // Only the step can turn this false, so the check also shows that the step ran.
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

TEST_F(BrixBoxTest, DebugShowsTheWalkError) {
  // The failed start records the error that FindFile_Debug shows; without it no box would come up
  // for the script.
  ASSERT_EQ(m_brix.FindFile_Init(u"/nonexistent/halcyon"), 0);
  std::string shown;
  {
    BoxScript script("Error", {[&](GtkWindow* box) {
                       AtkObject* text = gtk_widget_get_accessible(BoxScript::TextArea(box));
                       // Copied here because the text belongs to a widget that goes away with the
                       // box.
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
