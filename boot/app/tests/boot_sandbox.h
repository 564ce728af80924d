#pragma once
// An install laid out for the boot program in a sandbox, the same on every system: the boot
// program and the updater in the install's boot folder with the boot version file, and the local
// publisher program that answers the boot check and serves the boot patches published into its
// data folder. Each system's tests add the launcher stand-in they can watch and their way of
// reading the window.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "suite/publisher/publisher_addresses.h"
#include "testsupport/scoped_env.h"
#include "tools/patchgen/patch_description.h"
#include "tools/publisher/publisher_faults.h"
#include "tools/publisher/publisher_process.h"
#include "tools/testserver/test_server.h"
#include "updater/harness/updater_run.h"

namespace orvyn::boot::testing {

namespace fs = std::filesystem;
using updater::harness::UpdaterProcess;
using updater::harness::UpdaterSandbox;

inline constexpr const char* INSTALLED_VERSION = "2019.01.01.0000.0000";
inline constexpr const char* PATCH_VERSION = "2019.03.12.0000.0001";
inline constexpr uint32_t RUN_BOUND_MS = 30000;

// The steps of a start that installs one boot patch, in the order the boot program and the
// updater take them, as their timeline records them (but for the starts, the window shown and
// the beginnings of the download and the install): the patch file of `patchBytes` bytes is
// fetched, the updater installs it and starts the boot program again, which finds itself current
// and starts the launcher.
inline std::vector<std::string> BootPatchChainSteps(const std::string& patchBytes) {
  return {
      "boot check-begin ",
      "boot check-end result=1 current=0",
      "boot download-end file=D2019.03.12.0000.0001.patch bytes=" + patchBytes,
      "boot updater-started file=orvynupdater.exe",
      "updater install-end file=D2019.03.12.0000.0001.patch bytes=" + patchBytes,
      "updater next-started program=orvynboot.exe",
      "boot check-begin ",
      "boot check-end result=1 current=1",
      "boot launcher-started file=orvynlauncher.exe",
  };
}

// Its waits run `timeScale` times faster.
class BootSandbox : public ::testing::Test {
 protected:
  explicit BootSandbox(uint32_t timeScale) : m_sandbox(timeScale) {}

  void SetUp() override {
    const std::string boot = m_sandbox.BootFolder();
    fs::copy_file(ORVYNBOOT_PATH, BootProgram());
    fs::copy_file(ORVYNUPDATER_PATH, boot + "/orvynupdater.exe");
    UpdaterSandbox::WriteFile(boot + "/orvynboot.ver", INSTALLED_VERSION);
    fs::create_directories(DataFolder() + "/boot");
    UpdaterSandbox::WriteFile(DataFolder() + "/patches.list", "");
  }

  void TearDown() override {
    for (UpdaterProcess& run : m_runs)
      run.Kill();
    m_publisher.reset();
  }

  std::string DataFolder() const { return m_sandbox.Root() + "/data"; }
  std::string BootProgram() const { return m_sandbox.BootFolder() + "/orvynboot.exe"; }
  // Where the boot program looks for the launcher it starts.
  std::string LauncherProgram() const { return m_sandbox.BootFolder() + "/orvynlauncher.exe"; }

  // Starts the publisher program once and sends every service there.
  tools::PublisherProcess& Publisher() {
    if (!m_publisher) {
      tools::PublisherProcessOptions options;
      options.program = ORVYN_PUBLISHER_PROGRAM;
      options.dataFolder = DataFolder();
      m_publisher = std::make_unique<tools::PublisherProcess>(options);
      std::string error;
      EXPECT_TRUE(m_publisher->Start(error)) << error;
      m_publisherAddress.emplace(suite::PUBLISHER_VARIABLE,
                                 "127.0.0.1:" + std::to_string(m_publisher->HttpsPort()));
      m_caFile.emplace("ORVYN_CA_FILE", tools::TestCaCertificate());
    }
    return *m_publisher;
  }

  // The installed boot program with the user folder the player's shortcut names, against the
  // publisher.
  UpdaterProcess& StartBoot(std::vector<std::string> extra = {}) {
    Publisher();
    std::vector<std::string> argv = {BootProgram()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back("-userpath=" + m_sandbox.UserFolder() + "/");
    m_runs.push_back(UpdaterProcess::StartWithArguments(argv));
    return m_runs.back();
  }

  // A boot patch that writes one file of `size` bytes into the boot folder, published for the
  // boot repository; its path below the data folder.
  std::string PublishBootPatch(const std::string& fileName, size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
      bytes[i] = static_cast<char>((i * 131) ^ (i >> 11));
    UpdaterSandbox::WriteFile(m_sandbox.Root() + "/patch-source.bin", bytes);
    tools::GeneratedPatch patch;
    std::string error;
    EXPECT_TRUE(
        tools::BuildFromDescription("header 3 0\nstored\nfile " + fileName + " patch-source.bin\n",
                                    m_sandbox.Root(), patch, error))
        << error;
    const std::string path = std::string("boot/D") + PATCH_VERSION + ".patch";
    EXPECT_TRUE(patch.patch.WriteTo(DataFolder() + "/" + path));
    UpdaterSandbox::WriteFile(
        DataFolder() + "/patches.list",
        std::string("zavidazo_vuzozov_boot\t") + PATCH_VERSION + "\t" + path + "\t1048576\n");
    return path;
  }

  // The paths the boot checks asked for, in order.
  std::vector<std::string> CheckTargets() {
    std::vector<std::string> targets;
    for (const auto& request : Publisher().CheckRequests())
      targets.push_back(request.target);
    return targets;
  }

  UpdaterSandbox m_sandbox;
  std::unique_ptr<tools::PublisherProcess> m_publisher;
  std::optional<testsupport::ScopedEnv> m_publisherAddress;
  std::optional<testsupport::ScopedEnv> m_caFile;
  std::vector<UpdaterProcess> m_runs;
};

}  // namespace orvyn::boot::testing
