#pragma once
// A launcher program started in a sandbox as the boot program starts it, on the desktop, against
// the host build's publisher program: the boot folder holds it under the 64-bit launcher's name
// beside the real updater and stand-ins of the other programs, the game folder an old version and
// the publisher no patch.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/args/encoded_arguments.h"
#include "platform/process/command_line.h"
#include "platform/process/shell_execute.h"
#include "suite/publisher/publisher_addresses.h"
#include "suite/starttoken/start_token.h"
#include "suite/timeline/timeline.h"
#include "testsupport/scoped_env.h"
#include "testsupport/utf8_path.h"
#include "tools/publisher/publisher_process.h"
#include "tools/testserver/test_server.h"
#include "updater/harness/updater_run.h"

namespace orvyn::launcher::testing {

class LauncherProcessRun : public ::testing::Test {
 protected:
  // launcher: the program file to start; publisher: the publisher program and its pages (the data
  // folder is the run's own).
  LauncherProcessRun(std::string launcher, tools::PublisherProcessOptions publisher)
      : m_launcher(std::move(launcher)), m_publisherOptions(std::move(publisher)) {}

  void SetUp() override {
    namespace fs = std::filesystem;
    using updater::harness::UpdaterSandbox;
    const std::string boot = m_sandbox.BootFolder();
    fs::create_directories(testsupport::Utf8Path(boot));
    fs::create_directories(testsupport::Utf8Path(m_sandbox.GameFolder()));
    fs::create_directories(testsupport::Utf8Path(m_sandbox.UserFolder()));
    fs::copy_file(testsupport::Utf8Path(m_launcher),
                  testsupport::Utf8Path(boot + "/orvynlauncher64.exe"));
    fs::copy_file(testsupport::Utf8Path(ORVYNUPDATER_PATH),
                  testsupport::Utf8Path(boot + "/orvynupdater64.exe"));
    for (const char* name :
         {"orvynboot.exe", "orvynboot64.exe", "orvynlauncher.exe", "orvynupdater.exe"}) {
      UpdaterSandbox::WriteFile(boot + "/" + name, std::string("stand-in ") + name);
    }
    UpdaterSandbox::WriteFile(boot + "/orvynboot.ver", "2019.01.01.0000.0000");
    UpdaterSandbox::WriteFile(m_sandbox.GameFolder() + "/orvyngame.ver", "2012.01.01.0000.0000");
    fs::create_directories(testsupport::Utf8Path(DataFolder()));
    UpdaterSandbox::WriteFile(DataFolder() + "/patches.list", "");
    m_environment.emplace_back(suite::TIMELINE_VARIABLE, TimelinePath());

    tools::PublisherProcessOptions options = m_publisherOptions;
    options.dataFolder = DataFolder();
    m_publisher = std::make_unique<tools::PublisherProcess>(options);
    std::string error;
    ASSERT_TRUE(m_publisher->Start(error)) << error;
    m_environment.emplace_back(suite::PUBLISHER_VARIABLE,
                               "127.0.0.1:" + std::to_string(m_publisher->HttpsPort()));
    m_environment.emplace_back("ORVYN_CA_FILE", tools::TestCaCertificate());
  }
  void TearDown() override {
    for (updater::harness::UpdaterProcess& run : m_runs)
      run.Kill();
  }

  std::string DataFolder() const { return m_sandbox.Root() + "/data"; }
  std::string TimelinePath() const { return m_sandbox.Root() + "/timeline.txt"; }

  // The start token of this minute and the user folder in its encoded argument; with a show state,
  // started by the shell asking for it (a shortcut's setting), else as the boot program starts it.
  updater::harness::UpdaterProcess& StartLauncher(std::optional<int> showState = std::nullopt) {
    foundation::EncodedArguments arguments;
    const auto now = suite::LocalTimeNow();
    arguments.SetNumber("ExecuteArg", static_cast<uint32_t>(suite::MakeStartToken(*now)));
    arguments.SetText("UserPath", m_sandbox.UserFolder());
    const std::string program = m_sandbox.BootFolder() + "/orvynlauncher64.exe";
    if (showState) {
      platform::ProcessStart start = platform::ShellExecute(
          "open", program, platform::JoinCommandLine({arguments.Encode()}), {}, {}, *showState);
      EXPECT_TRUE(start.Started()) << "shell start failed with " << start.error;
      m_runs.push_back(updater::harness::UpdaterProcess::Adopt(std::move(start.process)));
      return m_runs.back();
    }
    m_runs.push_back(
        updater::harness::UpdaterProcess::StartWithArguments({program, arguments.Encode()}));
    return m_runs.back();
  }

  std::string m_launcher;
  tools::PublisherProcessOptions m_publisherOptions;
  updater::harness::UpdaterSandbox m_sandbox{1};
  std::unique_ptr<tools::PublisherProcess> m_publisher;
  std::deque<testsupport::ScopedEnv> m_environment;
  std::vector<updater::harness::UpdaterProcess> m_runs;
};

}  // namespace orvyn::launcher::testing
