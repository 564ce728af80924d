// The Windows build of the client, started by the Linux start code as the launcher starts a
// client: from a command line, through Wine. The Windows build runs this test with its own client
// (ORVYN_WINDOWS_GAMECLIENT) and its own Wine prefix; a Linux build alone has no Windows client to
// start.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <optional>
#include <string>

#include "foundation/args/encoded_arguments.h"
#include "platform/core/clock.h"
#include "platform/core/environment.h"
#include "platform/process/process.h"
#include "testsupport/scoped_env.h"
#include "testsupport/temp_folder.h"
#include "testsupport/test_files.h"
#include "tools/gameclient/client_record.h"
#include "tools/gameclient/client_script.h"

namespace orvyn::tools {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWindowsClientVariable = "ORVYN_WINDOWS_GAMECLIENT";

// The prefix's Z: drive is the Linux root, as Wine makes every prefix.
std::string WindowsPath(const std::string& path) {
  std::string windows = "Z:" + path;
  for (char& c : windows) {
    if (c == '/')
      c = '\\';
  }
  return windows;
}

// Ends the start if the test does not see it end: the Wine runner first, which then ends what
// it started, and outright when it does not go.
class StartedClient {
 public:
  explicit StartedClient(platform::ProcessStart start) : m_start(std::move(start)) {}
  ~StartedClient() {
    if (m_start.Started() && !m_ended) {
      ::kill(m_start.process.Id(), SIGTERM);
      if (!m_start.process.Wait(30'000)) {
        m_start.process.Kill();
        m_start.process.Wait(30'000);
      }
    }
  }
  StartedClient(const StartedClient&) = delete;
  StartedClient& operator=(const StartedClient&) = delete;
  const platform::ProcessStart& Start() const { return m_start; }
  std::optional<int> Wait(uint32_t limitMs) {
    const std::optional<int> code = m_start.process.Wait(limitMs);
    m_ended = code.has_value();
    return code;
  }

 private:
  platform::ProcessStart m_start;
  bool m_ended = false;
};

// Wine's tick count is a copy that its server refreshes now and then, and has been seen a few
// hundred milliseconds behind the Linux clock: a stamp made on Linux just before the start could
// then lie in the client's future, which the client rightly refuses as stale. The stamp (and the
// key drawn from the same clock) is made some seconds old instead, well inside the client's limit.
class EarlierClock : public platform::Clock {
 public:
  uint32_t TickCount() const override { return platform::CurrentClock().TickCount() - kEarlierMs; }
  uint64_t MicrosecondCounter() const override {
    return platform::CurrentClock().MicrosecondCounter();
  }

 private:
  static constexpr uint32_t kEarlierMs = 5000;
};

TEST(ClientThroughWineTest, TheWindowsClientStartedFromLinuxGetsItsArguments) {
  const std::string windowsClient =
      platform::GetEnvironmentValue(kWindowsClientVariable).value_or("");
  if (windowsClient.empty())
    GTEST_SKIP() << "the Windows build runs this test with its client (" << kWindowsClientVariable
                 << ")";
  testsupport::TempFolder folder("orvyn-gameclient-wine");
  const std::string root = folder.Root();
  fs::create_directories(root + "/game");
  fs::create_directories(root + "/user folder");
  const std::string program = root + "/game/orvyn_dx11.exe";
  fs::copy_file(windowsClient, program);

  const EarlierClock stampClock;
  foundation::EncodedArguments arguments(stampClock);
  arguments.SetNumber("DEV.UseArcPack", 1);
  arguments.SetNumber("DEV.DataPathType", 1);
  arguments.SetNumber("DEV.MaxEntitledExpansionID", 1);
  arguments.SetNumber("SYS.Region", 3);
  arguments.SetNumber("language", 1);
  arguments.SetText("ver", "2025.12.01.0000.0000");
  arguments.SetText(SESSION_ID_KEY, "F5jWjBViMlliZrTqJo7vdQ4t");
  arguments.SetNumber("resetConfig", 1);
  arguments.SetText("UserPath", WindowsPath(root + "/user folder"));

  const testsupport::ScopedEnv record(RECORD_VARIABLE, WindowsPath(root + "/record.txt"));
  const testsupport::ScopedEnv script(SCRIPT_VARIABLE, "end@50");
  // The line as the launcher makes it: the program and the encoded string, each quoted.
  StartedClient client(
      platform::StartCommandLine("\"" + program + "\" \"" + arguments.Encode() + "\""));
  ASSERT_TRUE(client.Start().Started()) << "error " << client.Start().error;
  // Wine may first have to make its prefix.
  EXPECT_EQ(client.Wait(120'000), 0);

  const std::string text = testsupport::ReadText(root + "/record.txt");
  for (const std::string line :
       {"program=game\n", "client=dx11\n", "valid=1\n", "arg.SYS.Region=3\n",
        "arg.ver=2025.12.01.0000.0000\n", "arg.resetConfig=1\n", "event=end pings=0\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  }
  EXPECT_NE(text.find("arg.UserPath=" + WindowsPath(root + "/user folder") + "\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace orvyn::tools
