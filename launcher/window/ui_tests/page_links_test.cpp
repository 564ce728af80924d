// The page's "link" command end to end: texts a publisher's page sends through the real browser
// bridge, judged by the launcher window, and what reaches the system's browser.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "launcher/browser/tests/browser_parent.h"
#include "launcher/browser/webkit_browser_host.h"
#include "launcher/window/tests/window_fakes.h"
#include "platform/ui/message_loop.h"
#include "tools/testserver/test_server.h"

namespace orvyn::launcher {
namespace {

// Marks the end of a page's commands. The .invalid domain is reserved and does not resolve.
constexpr const char* LAST_LINK = "https://done.invalid/end";

// Joins the real WebKit host to the fixture's window: the host reports page commands to the
// window, and the links it accepts land in the fake process starter.
class PageLinksTest : public ::testing::Test, public testing::WindowFixture {
 protected:
  void SetUp() override {
    if (!platform::InitializeUi())
      GTEST_SKIP() << "no display";
    ASSERT_TRUE(m_publisher.Start());
    m_parent = std::make_unique<testing::BrowserParent>(320, 200);
    ASSERT_NE(m_parent->Handle(), platform::NULL_WINDOW);
    ASSERT_TRUE(
        m_host.Create(m_parent->Handle(), *window, testing::PublisherSettings(m_publisher)));
  }
  // Runs after a skipped or failed SetUp too, when the parent may still be null. The host closes
  // before the parent window it was created in goes away.
  void TearDown() override {
    m_host.Close();
    m_parent.reset();
    m_publisher.Stop();
  }

  // The page sends each script expression as a "link" command, then a last, plain link.
  std::vector<std::string> Opened(const std::vector<std::string>& addresses) {
    // Each address is pasted in as a script expression, so the page's own script engine builds the
    // text, including characters that could not stand in the page source.
    std::string script = "<script>\n";
    for (const std::string& address : addresses)
      script += "window.external.user('link,' + (" + address + "));\n";
    script += std::string("window.external.user('link,") + LAST_LINK + "');\n</script>";
    tools::TestResponse page;
    page.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    page.body = "<!DOCTYPE html>" + script;
    // A new path for each call, /start1.html and then /start2.html, keeps one case from being
    // shown another's page.
    const std::string path = "/start" + std::to_string(++m_pages) + ".html";
    m_publisher.SetResponse(path, page);
    m_host.Navigate(testing::U16(m_publisher.BaseUrl() + path));
    std::vector<std::string> opened;
    // The marker is sent last, so once it has arrived the earlier links have had their turn, and
    // one that is absent was refused. The wait gives up after 60 seconds.
    EXPECT_TRUE(platform::WaitWhileServing(
        [&] {
          return !processes.shellStarts.empty() && processes.shellStarts.back().file == LAST_LINK;
        },
        60000, platform::ServeDuringWait::kEverything));
    for (const auto& start : processes.shellStarts) {
      EXPECT_EQ(start.verb, "open");
      if (start.file != LAST_LINK)
        opened.push_back(start.file);
    }
    // A marker left in the list would end the next call's wait at once, before its page had
    // loaded.
    processes.shellStarts.clear();
    return opened;
  }

  tools::TestServer m_publisher{{true, "", ""}};
  std::unique_ptr<testing::BrowserParent> m_parent;
  WebKitBrowserHost m_host;
  int m_pages = 0;
};

// The base is 28 bytes long, so 1,472 more make 1,500, 2,020 make exactly 2,048, and 2,021 go one
// over. Refused addresses expect an empty list, which also rules out opening a shortened form. The
// surrogate pair D83D DE00 must arrive as the four UTF-8 bytes F0 9F 98 80.
TEST_F(PageLinksTest, OnlyAWholeWellFormedAddressWithinTheLimitOpensAndItOpensWhole) {
  const std::string base = "https://www.halcyon.invalid/";
  const struct {
    const char* what;
    // The doubled backslashes leave the escapes for the script to interpret, not the C++ compiler.
    std::string address;  // a script expression
    std::vector<std::string> opened;
  } cases[] = {
      {"a NUL", "'" + base + "a\\u0000b'", {}},
      {"a lone high surrogate", "'" + base + "a\\uD800b'", {}},
      {"a lone low surrogate", "'" + base + "a\\uDC00'", {}},
      {"a control character", "'" + base + "a\\u0007b'", {}},
      {"a C1 control character", "'" + base + "a\\u0085b'", {}},
      {"a tab", "'" + base + "a\\tb'", {}},
      {"a 1,500-character address",
       "'" + base + "' + 'a'.repeat(1472)",
       {base + std::string(1472, 'a')}},
      {"an address of exactly 2,048 bytes",
       "'" + base + "' + 'c'.repeat(2020)",
       {base + std::string(2020, 'c')}},
      {"an address of 2,049 bytes", "'" + base + "' + 'c'.repeat(2021)", {}},
      {"a 10 MB address", "'" + base + "' + 'b'.repeat(10 * 1024 * 1024)", {}},
      {"a character beyond the basic plane",
       "'" + base + "\\uD83D\\uDE00'",
       {base + "\xF0\x9F\x98\x80"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> opened = Opened({c.address});
    EXPECT_EQ(opened.size(), c.opened.size());
    // Stops at the shorter list because a size mismatch does not end the test. Comparing inside
    // EXPECT_TRUE keeps a failure from printing a huge address; the message gives its length.
    for (size_t i = 0; i < std::min(opened.size(), c.opened.size()); ++i)
      EXPECT_TRUE(opened[i] == c.opened[i]) << opened[i].size() << " bytes opened";
  }
}

}  // namespace
}  // namespace orvyn::launcher
