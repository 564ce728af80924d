/*
 * Checks, key by key, where a button and a selector send a pressed key: Tab goes to the owner from
 * both, Return toggles the drop-down of a selector but goes to the owner as a child key from a
 * button, and the arrows are passed on only by a button.
 */
#include "installsupport/wincomponent/control_keys.h"

#include <gtest/gtest.h>

namespace orvyn::installsupport::WinComponent {
namespace {

TEST(ControlKeysTest, EachKeyGoesWhereItsControlSendsIt) {
  struct Case {
    BoxKey key;
    KeyRoute button;
    KeyRoute selector;
  };
  const Case cases[] = {
      {BoxKey::Return, KeyRoute::OwnerChildKey, KeyRoute::ToggleDropDown},
      {BoxKey::Tab, KeyRoute::OwnerKey, KeyRoute::OwnerKey},
      {BoxKey::Left, KeyRoute::OwnerChildKey, KeyRoute::None},
      {BoxKey::Up, KeyRoute::OwnerChildKey, KeyRoute::None},
      {BoxKey::Right, KeyRoute::OwnerChildKey, KeyRoute::None},
      {BoxKey::Down, KeyRoute::OwnerChildKey, KeyRoute::None},
      {BoxKey::Other, KeyRoute::OwnerKey, KeyRoute::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    EXPECT_EQ(RouteButtonKey(c.key), c.button);
    EXPECT_EQ(RouteSelectorKey(c.key), c.selector);
  }
}

}  // namespace
}  // namespace orvyn::installsupport::WinComponent
