#include "sysinfo/probes/settings_probe.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "sysinfo/report/report_assembly.h"
#include "sysinfo/testing/fixture_tree.h"
#include "sysinfo/testing/text_of.h"

namespace orvyn::sysinfo {
namespace {

using testing::Text;

EnvironmentLookup Environment(std::map<std::string, std::string> values) {
  return [values](const char* name) -> std::optional<std::string> {
    auto it = values.find(name);
    if (it == values.end())
      return std::nullopt;
    return it->second;
  };
}

TEST(ReadProxySettings, TheEnvironmentAsLibcurlReadsIt) {
  const struct {
    std::map<std::string, std::string> environment;
    int32_t enable;
    std::optional<std::string> server;
    std::optional<std::string> override;
  } cases[] = {
      {{}, 0, std::nullopt, std::nullopt},
      {{{"http_proxy", "proxy:3128"}, {"https_proxy", "proxy:3128"}, {"no_proxy", "localhost"}},
       1,
       "proxy:3128",
       "localhost"},
      {{{"ALL_PROXY", "socks5://all:1080"}}, 1, "socks5://all:1080", std::nullopt},
      {{{"all_proxy", "all:1"}, {"HTTPS_PROXY", "secure:2"}, {"NO_PROXY", ".local"}},
       1,
       "http=all:1;https=secure:2",
       ".local"},
      // Upper-case HTTP_PROXY is not honoured for plain HTTP.
      {{{"HTTP_PROXY", "ignored:1"}}, 0, std::nullopt, std::nullopt},
      {{{"https_proxy", "only:443"}}, 1, "https=only:443", std::nullopt},
      // Too long for the value buffer: unreadable.
      {{{"http_proxy", std::string(200, 'p')}}, 1, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    ProxySettings settings = ReadProxySettings(Environment(c.environment));
    EXPECT_EQ(settings.enable, c.enable);
    EXPECT_EQ(settings.server ? std::optional<std::string>(Text(*settings.server)) : std::nullopt,
              c.server);
    EXPECT_EQ(
        settings.override ? std::optional<std::string>(Text(*settings.override)) : std::nullopt,
        c.override);
  }
}

TEST(EnumProcesses, ProgramFilesInProcessIdOrder) {
  testing::FixtureTree tree;
  tree.Link("proc/10/exe", "/usr/bin/b");
  tree.Link("proc/2/exe", "/usr/bin/a");
  tree.MakeFolder("proc/3");  // a kernel thread or another user's process
  tree.Link("proc/self", "10");
  tree.Write("proc/meminfo", "");
  auto processes = EnumProcesses(ProbeFiles(tree.Root()));
  ASSERT_EQ(processes.size(), 2u);
  EXPECT_EQ(Text(processes[0].modulePath), "/usr/bin/a");
  EXPECT_EQ(processes[0].processId, 2u);
  EXPECT_EQ(Text(processes[1].modulePath), "/usr/bin/b");
  EXPECT_EQ(processes[1].processId, 10u);
}

// From the environment to the report's proxy line: whatever the address holds, no part of its
// user information is shown, and the line says what the address is when it can be read at all.
TEST(ReadProxySettings, NoPartOfAProxySecretReachesTheReport) {
  const std::string longSecret(300, 's');
  const struct {
    std::map<std::string, std::string> environment;
    std::string line;
    std::vector<std::string> secrets;
  } cases[] = {
      {{{"http_proxy", "http://joe:pa;ss@proxy:3128"}}, "http=http://proxy:3128", {"joe", "pa"}},
      {{{"all_proxy", "joe:pa=ss@proxy:3128"}}, "proxy:3128", {"joe", "pa"}},
      {{{"all_proxy", "http://joe:" + longSecret + "@proxy:3128"}},
       "http://proxy:3128",
       {"joe", "sss"}},
      {{{"all_proxy", "socks5h://j@e:p@s:s@[fe80::1%25eth0]:1080"}},
       "socks5h://[fe80::1%25eth0]:1080",
       {"j@e", "p@s"}},
      {{{"all_proxy", "http://joe:pa/ss?x#y@proxy:8080/"}}, "http://proxy:8080/", {"joe", "pa"}},
      {{{"all_proxy", "http://jo%40e:p%3Ass@proxy"}}, "http://proxy", {"jo", "p%3Ass"}},
      {{{"http_proxy", "http://a:one@h1:1"}, {"https_proxy", "b:two@[::1]:2"}},
       "http=http://h1:1;https=[::1]:2",
       {"a:", "one", "b:", "two"}},
      // What cannot be read as an address shows nothing of itself.
      {{{"all_proxy", "joe:secret"}}, "SYSTEM_UNKNOWN", {"joe", "secret"}},
      {{{"all_proxy", "http://joe:secret@"}}, "SYSTEM_UNKNOWN", {"joe", "secret"}},
      {{{"all_proxy", "http://joe:secret@proxy:3128 and more"}},
       "SYSTEM_UNKNOWN",
       {"joe", "secret"}},
      {{{"all_proxy", "joe secret@proxy:99999"}}, "SYSTEM_UNKNOWN", {"joe", "secret"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ProxySettings settings = ReadProxySettings(Environment(c.environment));
    SystemFacts facts;
    facts.proxyEnable = settings.enable;
    facts.proxyServer = settings.server;
    const std::string product = Text(BuildProductSection(facts));
    const size_t start = product.find("ProxyEnable 1\nProxyServer ");
    ASSERT_NE(start, std::string::npos) << product;
    const std::string shown = product.substr(start, product.find("\nProxyOverride", start) - start);
    EXPECT_EQ(shown, "ProxyEnable 1\nProxyServer " + c.line);
    for (const std::string& secret : c.secrets)
      EXPECT_EQ(shown.find(secret), std::string::npos) << secret;
  }
}

}  // namespace
}  // namespace orvyn::sysinfo
