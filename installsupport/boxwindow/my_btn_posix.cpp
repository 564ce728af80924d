/*
 * Wraps a GTK button as a MyWnd with a control id. Create must run first, as it sets the owner
 * that OnKeyDown forwards keys to and connects the signal that leads to m_onClick.
 */
#include "installsupport/boxwindow/my_btn.h"

#include <string>
#include <utility>

#include "installsupport/wincomponent/control_keys.h"

namespace orvyn::installsupport::WinComponent {
namespace {

// The theme's buttons are taller than the box's 26 pixels; keep the label and a thin frame only.
constexpr const char* kCompactButtonCss = "button { min-height: 0; padding: 1px 6px; }";

void MakeCompact(GtkWidget* button) {
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, kCompactButtonCss, -1, nullptr);
  // The provider is added to this button's style context alone, so other buttons keep the theme's
  // look. The context takes its own reference, which is why ours can be dropped.
  gtk_style_context_add_provider(gtk_widget_get_style_context(button), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

}  // namespace

// GTK marks access keys with '_', so a literal underscore is doubled: "&Save_as" becomes
// "_Save__as" and "A && B" becomes "A & B". A single '&' at the very end has nothing to mark and
// stays as it is.
std::string MyBtn::MnemonicLabel(std::u16string_view text) {
  std::u16string label;
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'_') {
      label += u"__";
    } else if (c == u'&' && i + 1 < text.size()) {
      label += text[i + 1] == u'&' ? u'&' : u'_';
      if (text[i + 1] == u'&')
        ++i;
    } else {
      label += c;
    }
  }
  return ToUtf8(label);
}

void MyBtn::Create(int x, int y, int width, int height, std::u16string_view text, MyWnd& owner,
                   GtkFixed* container, std::function<void()> onClick) {
  m_owner = &owner;
  m_controlId = NextControlId();
  m_onClick = std::move(onClick);
  std::string label = MnemonicLabel(text);
  GtkWidget* button = gtk_button_new_with_mnemonic(label.c_str());
  MakeCompact(button);
  Attach(button);
  gtk_widget_set_size_request(button, width, height);
  g_signal_connect(button, "clicked", G_CALLBACK(&MyBtn::OnClicked), this);
  gtk_fixed_put(container, button, x, y);
}

bool MyBtn::OnKeyDown(const BoxKeyPress& press) {
  if (m_owner == nullptr)
    return false;
  if (RouteButtonKey(press.key) == KeyRoute::OwnerChildKey)
    return m_owner->OnChildKeyDown(m_controlId, press);
  return m_owner->OnKeyDown(press);
}

void MyBtn::OnClicked(GtkButton*, gpointer self) {
  auto* button = static_cast<MyBtn*>(self);
  if (button->m_onClick)
    button->m_onClick();
}

}  // namespace orvyn::installsupport::WinComponent
