/*
 * Builds the title strip's buttons from a table of pictures, positions and actions, and keeps them
 * in one shared set. Create makes the label object first, then the buttons, then fills the label
 * through SetUpLabel, which Refresh runs again to fetch the text anew. Paint draws only the label.
 */
#include "launcher/skin/frame_button_set.h"

#include <optional>

#include "launcher/skin/skin_resources.h"
#include "launcher/skin/text_label.h"
#include "platform/ui/native_window.h"

namespace orvyn::launcher {
namespace {

// Holds the one set; after Destroy the slot is empty and the next Instance call makes a new set.
std::unique_ptr<FrameButtonSet>& SetSlot() {
  static std::unique_ptr<FrameButtonSet> set;
  return set;
}

enum class ActionKind { None, Minimise, Close };

struct ButtonRow {
  int normal;
  int pressed;
  int hover;
  int mask;
  int x;
  ActionKind action;
};

// Each row gives its normal picture as the pressed one too, so pressing does not change the face.
constexpr ButtonRow BUTTON_ROWS[] = {
    {EMBLEM_NORMAL, EMBLEM_NORMAL, EMBLEM_HOVER, EMBLEM_MASK, EMBLEM_BUTTON_X, ActionKind::None},
    {MINIMISE_NORMAL, MINIMISE_NORMAL, MINIMISE_HOVER, MINIMISE_MASK, MINIMISE_BUTTON_X,
     ActionKind::Minimise},
    {CLOSE_NORMAL, CLOSE_NORMAL, CLOSE_HOVER, CLOSE_MASK, CLOSE_BUTTON_X, ActionKind::Close},
};

std::optional<platform::Image> Picture(int id) {
  return platform::Image::FromResource(SKIN_RESOURCE_TYPE, id);
}

}  // namespace

FrameButtonSet& FrameButtonSet::Instance() {
  if (!SetSlot())
    SetSlot() = std::make_unique<FrameButtonSet>();
  return *SetSlot();
}

void FrameButtonSet::Destroy() {
  SetSlot().reset();
  TextLabel::Destroy();
}

bool FrameButtonSet::Create(platform::WindowHandle parent, LabelTextSource labelText) {
  m_parent = parent;
  m_labelSource = std::move(labelText);
  TextLabel::Create();
  bool complete = true;
  for (const ButtonRow& row : BUTTON_ROWS) {
    std::unique_ptr<SkinButton> button = SkinButton::Create(parent);
    auto normal = Picture(row.normal);
    auto pressed = Picture(row.pressed);
    auto hover = Picture(row.hover);
    auto mask = Picture(row.mask);
    // An incomplete button is dropped and the loop goes on. Positions in m_buttons then shift:
    // without the emblem, index 0 is the minimise button.
    if (!button || !normal || !pressed || !hover || !mask) {
      complete = false;
      continue;
    }
    button->SetImages(std::move(*normal), std::move(*pressed), std::move(*hover), std::move(*mask));
    button->Move(row.x, FRAME_BUTTON_Y);
    if (row.action == ActionKind::Minimise)
      button->SetAction(std::make_unique<MinimizeButtonAction>(parent));
    else if (row.action == ActionKind::Close)
      button->SetAction(std::make_unique<CloseButtonAction>(parent));
    m_buttons.push_back(std::move(button));
  }
  SetUpLabel();
  return complete;
}

void FrameButtonSet::SetUpLabel() {
  TextLabel* label = TextLabel::Instance();
  if (label == nullptr)
    return;
  label->SetColour(platform::RGB(255, 255, 255));
  label->SetPosition(TITLE_LABEL_X, TITLE_LABEL_Y);
  LabelFont font;
  font.height = 12;
  font.weight = FW_DONTCARE;
  font.pitchAndFamily = FF_MODERN | FIXED_PITCH;
  label->CreateFont(font);
  m_labelText = m_labelSource ? m_labelSource() : std::u16string();
  // The limit counts the terminator, so a text of 256 or more characters is cut to 255.
  if (m_labelText.size() >= TITLE_LABEL_CHARS)
    m_labelText.resize(TITLE_LABEL_CHARS - 1);
  label->SetText(m_labelText);
}

void FrameButtonSet::Refresh() {
  SetUpLabel();
  // Until Create has run there is no parent to repaint.
  if (m_parent != platform::NULL_WINDOW)
    platform::InvalidateRect(m_parent, nullptr);
}

void FrameButtonSet::Paint(platform::PaintContext cr) const {
  if (const TextLabel* label = TextLabel::Instance())
    label->Draw(cr);
}

}  // namespace orvyn::launcher
