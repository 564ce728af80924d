#pragma once
// The launcher as a whole process in a sandbox: an install with the launcher, the real updater
// and the stand-in game client, a user folder, and a local publisher serving the version check,
// the patches and the publisher's pages (acting on their own as one of its demo accounts). The
// launcher is started as the boot program starts it, with a fresh start token.
#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/args/encoded_arguments.h"
#include "suite/starttoken/start_token.h"
#include "testsupport/processes.h"
#include "testsupport/scoped_env.h"
#include "testsupport/screen_picture.h"
#include "testsupport/wait_until.h"
#include "tools/publisher/publisher_server.h"
#include "tools/testserver/test_server.h"
#include "updater/harness/updater_run.h"

namespace orvyn::launcher::testing {

namespace fs = std::filesystem;
using updater::harness::UpdaterProcess;
using updater::harness::UpdaterSandbox;

inline constexpr const char* BOOT_VERSION = "2019.01.01.0000.0000";
inline constexpr const char* GAME_VERSION = "2012.01.01.0000.0000";
inline constexpr const char* GAME_REPOSITORY = "zavidazo_vuzozov_game";
inline constexpr uint32_t RUN_BOUND_MS = 120000;

using testsupport::SaveScreen;

// A whole file's key=value lines and its event lines, as the stand-in client records them.
struct ClientRecord {
  std::map<std::string, std::string> values;
  std::vector<std::string> events;
};

inline ClientRecord ReadClientRecord(const std::string& path) {
  ClientRecord record;
  const std::string text = UpdaterSandbox::ReadFile(path);
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos)
      end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
      continue;
    if (line.compare(0, equals, "event") == 0)
      record.events.push_back(line.substr(equals + 1));
    else
      record.values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return record;
}

class LauncherRun : public ::testing::Test {
 protected:
  LauncherRun() = default;
  // The sandbox's folder named "<folderName>-XXXXXX".
  explicit LauncherRun(const std::string& folderName) : m_sandbox(1, folderName) {}

  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display (xvfb-run)";
    const std::string boot = m_sandbox.BootFolder();
    fs::create_directories(boot);
    fs::create_directories(m_sandbox.GameFolder());
    fs::create_directories(TrialFolder());
    fs::create_directories(m_sandbox.UserFolder());
    fs::copy_file(ORVYNLAUNCHER_PATH, boot + "/orvynlauncher64.exe");
    fs::copy_file(ORVYNUPDATER_PATH, boot + "/orvynupdater64.exe");
    // The boot programs' own names are hashed for the version check.
    for (const char* name :
         {"orvynboot.exe", "orvynboot64.exe", "orvynlauncher.exe", "orvynupdater.exe"}) {
      UpdaterSandbox::WriteFile(boot + "/" + name, std::string("stand-in ") + name);
    }
    UpdaterSandbox::WriteFile(boot + "/orvynboot.ver", BOOT_VERSION);
    UpdaterSandbox::WriteFile(m_sandbox.GameFolder() + "/orvyngame.ver", GAME_VERSION);
    for (const std::string& folder : {m_sandbox.GameFolder(), TrialFolder()}) {
      fs::copy_file(ORVYNGAMECLIENT_PATH, folder + "/orvyn.exe");
      fs::copy_file(ORVYNGAMECLIENT_PATH, folder + "/orvyn_dx11.exe");
    }
    fs::create_directories(DataFolder());
    UpdaterSandbox::WriteFile(DataFolder() + "/patches.list", "");
    SetEnvironment("ORVYN_GAMECLIENT_RECORD", ClientRecordPath());
    SetEnvironment("ORVYN_CA_FILE", tools::TestCaCertificate());
  }

  void TearDown() override {
    SaveScreen(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               "-end.png");
    for (UpdaterProcess& run : m_runs)
      run.Kill();
    StopStrays();
    if (m_publisher)
      m_publisher->Stop();
  }

  // Put back when the test's fixture goes.
  void SetEnvironment(const std::string& name, const std::string& value) {
    m_environment.emplace_back(name.c_str(), value);
  }

  std::string TrialFolder() const { return m_sandbox.Root() + "/install/trial"; }
  std::string DataFolder() const { return m_sandbox.Root() + "/data"; }
  std::string ClientRecordPath() const { return m_sandbox.Root() + "/client.record"; }
  std::string LauncherProgram() const { return m_sandbox.BootFolder() + "/orvynlauncher64.exe"; }

  // Publishes a game patch that writes one file of `size` bytes into the game folder.
  void PublishGamePatch(const std::string& version, const std::string& fileName, size_t size) {
    PublishPatch(GAME_REPOSITORY, "game", version, fileName, size);
  }

  // Publishes, after those published before, a patch of the repository (the game's, or an
  // expansion's as "ex<N>") that writes one file of `size` bytes into the game folder.
  void PublishPatch(const std::string& repository, const std::string& folder,
                    const std::string& version, const std::string& fileName, size_t size) {
    const std::string source = m_sandbox.Root() + "/patch-source.bin";
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
      bytes[i] = static_cast<char>((i * 131) ^ (i >> 11));
    UpdaterSandbox::WriteFile(source, bytes);
    const std::string description = m_sandbox.Root() + "/patch.txt";
    UpdaterSandbox::WriteFile(description,
                              "header 3 0\nstored\nfile " + fileName + " patch-source.bin\n");
    const std::string patch = folder + "/D" + version + ".patch";
    fs::create_directories(DataFolder() + "/" + folder);
    UpdaterProcess generator = UpdaterProcess::StartWithArguments(
        {ORVYNPATCHGEN_PATH, description, DataFolder() + "/" + patch});
    ASSERT_EQ(generator.Wait(RUN_BOUND_MS), 0);
    const std::string list = DataFolder() + "/patches.list";
    UpdaterSandbox::WriteFile(list, UpdaterSandbox::ReadFile(list) + repository + "\t" + version +
                                        "\t" + patch + "\t1048576\n");
  }

  // Starts the publisher with its pages acting as the account, and sends every service there.
  tools::PublisherServer& Publisher(const std::string& account) {
    if (!m_publisher) {
      tools::PublisherOptions options;
      options.dataFolder = DataFolder();
      options.site.folder = m_siteFolder;
      options.site.autoAccount = account;
      options.site.autoPauseMs = m_autoPauseMs;
      options.site.autoDeclinesLicences = m_declineLicences;
      m_publisher = std::make_unique<tools::PublisherServer>(options);
      std::string error;
      EXPECT_TRUE(m_publisher->Start(error)) << error;
      SetEnvironment("ORVYN_PUBLISHER", "127.0.0.1:" + std::to_string(m_publisher->HttpsPort()));
    }
    return *m_publisher;
  }

  // The launcher as the boot program starts it: the start token of this minute and the user
  // folder in its encoded argument.
  UpdaterProcess& StartLauncher() {
    foundation::EncodedArguments arguments;
    const auto now = suite::LocalTimeNow();
    arguments.SetNumber("ExecuteArg", static_cast<uint32_t>(suite::MakeStartToken(*now)));
    arguments.SetText("UserPath", m_sandbox.UserFolder());
    m_runs.push_back(UpdaterProcess::StartWithArguments({LauncherProgram(), arguments.Encode()}));
    return m_runs.back();
  }

  // Every request the publisher's https server saw, as "METHOD target" lines.
  std::vector<std::string> Requests() const {
    std::vector<std::string> lines;
    for (const auto& request : m_publisher->CheckRequests())
      lines.push_back(request.method + " " + request.target);
    return lines;
  }
  bool Requested(const std::string& start) const {
    for (const std::string& line : Requests()) {
      if (line.rfind(start, 0) == 0)
        return true;
    }
    return false;
  }

  // The stand-in client's record once the program of that mode has written it.
  ClientRecord WaitForClient(const std::string& program) {
    ClientRecord record;
    WaitFor(
        [&] {
          record = ReadClientRecord(ClientRecordPath());
          const auto found = record.values.find("program");
          return found != record.values.end() && found->second == program &&
                 record.values.count("valid") != 0;
        },
        RUN_BOUND_MS);
    return record;
  }

  bool WaitFor(const std::function<bool()>& done, uint32_t boundMs) {
    return testsupport::WaitUntil(done, std::chrono::milliseconds(boundMs),
                                  std::chrono::milliseconds(20));
  }

  // The updater and the programs it starts are not this process's children.
  void StopStrays() const { testsupport::KillProcessesRunningFrom(m_sandbox.Root()); }

  UpdaterSandbox m_sandbox{1};
  // The pages the publisher serves, and how they act on their own (set before it starts).
  std::string m_siteFolder = ORVYN_PUBLISHER_SITE;
  int m_autoPauseMs = 200;
  bool m_declineLicences = false;
  std::unique_ptr<tools::PublisherServer> m_publisher;
  std::vector<UpdaterProcess> m_runs;
  std::deque<testsupport::ScopedEnv> m_environment;
};

}  // namespace orvyn::launcher::testing
