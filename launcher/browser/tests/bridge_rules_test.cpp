// The page bridge's rules without a browser: argument joining, the publisher's documents, keys,
// menus and what a failed navigation reports.
#include <gtest/gtest.h>

#include "launcher/browser/bridge_rules.h"

namespace orvyn::launcher {
namespace {

// An argument's own commas are not escaped, so {"received,9"} and {"9", "received"} give the page
// the same text, "received,9". Empty arguments still keep their place: {"", "x", ""} becomes
// ",x,", while no arguments at all give an empty text.
TEST(BridgeRules, ArgumentsAreJoinedLastFirst) {
  struct Case {
    std::vector<std::u16string> arguments;
    std::u16string joined;
  };
  const Case cases[] = {
      {{}, u""},
      {{u"startPlay"}, u"startPlay"},
      {{u"received,9"}, u"received,9"},
      {{u"a", u"b"}, u"b,a"},
      {{u"1", u"permissionFromApp"}, u"permissionFromApp,1"},
      {{u"", u"x", u""}, u",x,"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(JoinPageArguments(c.arguments), c.joined);
}

// An empty result means the address has no usable origin. That covers a user name before the host,
// a missing host, a port that is 0, above 65535 or not all digits, and schemes other than http and
// https. Scheme and host come back in small letters, and 443 for https or 80 for http is dropped,
// so two spellings of one origin compare equal as plain text.
TEST(BridgeRules, OriginsAreSchemeHostAndAPortOtherThanTheSchemesOwn) {
  struct Case {
    const char* url;
    const char* origin;
  };
  const Case cases[] = {
      {"https://127.0.0.1:4443/version_4_0_win/index.html?rc_lang=en", "https://127.0.0.1:4443"},
      {"HTTPS://Launcher.Halcyon.INVALID/x", "https://launcher.halcyon.invalid"},
      {"https://host:443/", "https://host"},
      {"http://host:80", "http://host"},
      {"http://host:8080?x", "http://host:8080"},
      {"https://[::1]:9/a", "https://[::1]:9"},
      {"https://user:pw@host/", ""},
      {"https://host:0/", ""},
      {"https://host:99999/", ""},
      {"https://host:12ab/", ""},
      {"https:///path", ""},
      {"about:blank", ""},
      {"data:text/html,x", ""},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AddressOrigin(c.url), c.origin) << c.url;
}

// The whole origin has to match an entry of the list. Port 443 in the third case is dropped before
// the comparison, so it meets the entry written without a port. The address ending in
// ".evil.example" begins with the text of an allowed origin and must still be refused, which a
// comparison by prefix would get wrong.
TEST(BridgeRules, OnlyThePublishersHttpsDocumentsMayCall) {
  const std::vector<std::string> allowed = {"https://127.0.0.1:4443",
                                            "https://account.halcyon.invalid"};
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://127.0.0.1:4443/version_4_0_win/index.html", true},
      {"https://127.0.0.1:4443/account/content/orvynlogin", true},
      {"https://account.halcyon.invalid:443/account/content/orvynlogin", true},
      {"http://127.0.0.1:4443/version_4_0_win/index.html", false},
      {"https://127.0.0.1:4444/version_4_0_win/index.html", false},
      {"https://127.0.0.2:4443/", false},
      {"https://account.halcyon.invalid.evil.example/", false},
      {"about:blank", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsPublisherDocument(c.url, allowed), c.allowed) << c.url;
  // Plain http is never the publisher, whatever the list says.
  EXPECT_FALSE(IsPublisherDocument("http://host/", {"http://host"}));
}

TEST(BridgeRules, PatternsNameSchemeAndHost) {
  EXPECT_EQ(OriginPattern("https://127.0.0.1:4443"), "https://127.0.0.1/*");
  EXPECT_EQ(OriginPattern("https://launcher.halcyon.invalid"),
            "https://launcher.halcyon.invalid/*");
  EXPECT_EQ(OriginPattern("https://[::1]:8443"), "https://[::1]/*");
  EXPECT_EQ(OriginPattern("not an origin"), "");
}

// A GTK key value differs with the letter's case, so Ctrl+C can arrive as 'c' or 'C' and both must
// pass. Alt held with Ctrl lifts the rule for letters, as Ctrl+Alt+P shows, but F5 is swallowed
// whatever is held with it.
TEST(BridgeRules, CtrlKeysButCopyPasteAndCutAndF5NeverReachThePage) {
  constexpr unsigned F5 = 0xFFC2;
  constexpr unsigned F4 = 0xFFC1;
  struct Case {
    unsigned keyval;
    bool control, alt, swallowed;
  };
  const Case cases[] = {
      {'c', true, false, false},  {'V', true, false, false}, {'x', true, false, false},
      {'C', true, false, false},  {'v', true, false, false}, {'X', true, false, false},
      {'p', true, false, true},   {'f', true, false, true},  {'n', true, false, true},
      {'r', true, false, true},   {'a', true, false, true},  {'p', true, true, false},
      {'p', false, false, false}, {F5, false, false, true},  {F5, true, true, true},
      {F4, false, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSwallowedKey(c.keyval, c.control, c.alt), c.swallowed)
        << c.keyval << " ctrl " << c.control << " alt " << c.alt;
  }
  EXPECT_TRUE(ShowsContextMenu(true));
  EXPECT_FALSE(ShowsContextMenu(false));
}

// Virtual key codes name a letter key by its capital only. Here 'c' is 0x63, the number pad's 3,
// 'v' is 0x76, F7, and 'x' is 0x78, F9, so a rule that also let the small letters through would
// let those three keys pass with Ctrl.
TEST(BridgeRules, WindowsNamesTheSameKeysByTheirVirtualKeyCodes) {
  constexpr unsigned F5 = 0x74;
  constexpr unsigned F7 = 0x76;
  constexpr unsigned F9 = 0x78;
  constexpr unsigned NUMPAD3 = 0x63;
  struct Case {
    const char* name;
    unsigned virtualKey;
    bool control, alt, swallowed;
  };
  const Case cases[] = {
      {"Ctrl+C", 'C', true, false, false},
      {"Ctrl+V", 'V', true, false, false},
      {"Ctrl+X", 'X', true, false, false},
      {"Ctrl+P", 'P', true, false, true},
      {"Ctrl+F", 'F', true, false, true},
      {"Ctrl+N", 'N', true, false, true},
      // The codes of the small letters are other keys on Windows, and go the way of other keys.
      {"Ctrl+Numpad 3", NUMPAD3, true, false, true},
      {"Ctrl+F7", F7, true, false, true},
      {"Ctrl+F9", F9, true, false, true},
      {"Ctrl+Alt+P", 'P', true, true, false},
      {"P", 'P', false, false, false},
      {"F7", F7, false, false, false},
      {"F5", F5, false, false, true},
      {"Ctrl+Alt+F5", F5, true, true, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsSwallowedVirtualKey(c.virtualKey, c.control, c.alt), c.swallowed) << c.name;
}

// An https address is replaced by a fixed text, while an http one is reported as it stands. The
// statuses have their top bit set, so as int32_t they are negative: 0x800C0004 is -2146697212. The
// literals are unsigned and cast for that reason.
TEST(BridgeRules, AFailedNavigationNamesHttpsOnlyAsASystemError) {
  EXPECT_EQ(NavigateErrorTarget(u"https://127.0.0.1:4443/version_4_0_win/index.html"),
            u"HTTPS System Error");
  EXPECT_EQ(NavigateErrorTarget(u"http://127.0.0.1:8080/x"), u"http://127.0.0.1:8080/x");
  EXPECT_EQ(NavigationFailureStatus(NavigationFailure::CannotConnect),
            static_cast<int32_t>(0x800C0004u));
  EXPECT_EQ(NavigationFailureStatus(NavigationFailure::HostNotFound),
            static_cast<int32_t>(0x800C0005u));
  EXPECT_EQ(NavigationFailureStatus(NavigationFailure::Certificate),
            static_cast<int32_t>(0x800C0019u));
  EXPECT_EQ(NavigationFailureStatus(NavigationFailure::Other), static_cast<int32_t>(0x800C0008u));
}

}  // namespace
}  // namespace orvyn::launcher
