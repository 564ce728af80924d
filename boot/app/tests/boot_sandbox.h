#pragma once
// An install laid out for the boot program in a sandbox, the same on every system: the boot
// program and the updater in the install's boot folder with the boot version file, and the local
// publisher program that answers the boot check and serves the boot patches published into its
// data folder. Each system's tests add the launcher stand-in they can watch and their way of
// reading the window.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/wide_text.h"
#include "platform/process/command_line.h"
#include "platform/process/shell_execute.h"
#include "suite/publisher/publisher_addresses.h"
#include "suite/startup/mutex_holder.h"
#include "suite/startup/suite_mutex_table.h"
#include "suite/startup/user_path_argument.h"
#include "suite/timeline/timeline.h"
#include "testsupport/scoped_env.h"
#include "testsupport/utf8_path.h"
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

// The timeline's steps that BootPatchChainSteps lists, and of the launcher its start only.
inline std::vector<std::string> ChainSteps(const std::string& timeline) {
  std::vector<std::string> steps;
  for (const suite::TimelineEvent& event : suite::ReadTimeline(timeline)) {
    const bool shown = event.program == suite::TIMELINE_LAUNCHER
                           ? event.event == "start"
                           : event.event != "started" && event.event != "window-shown" &&
                                 event.event != "install-begin" && event.event != "download-begin";
    if (shown)
      steps.push_back(event.program + " " + event.event + " " + event.details);
  }
  return steps;
}

// Whether the program recorded the event in the timeline so far.
inline bool TimelineHas(const std::string& timeline, const std::string& program,
                        const std::string& event) {
  for (const suite::TimelineEvent& entry : suite::ReadTimeline(timeline)) {
    if (entry.program == program && entry.event == event)
      return true;
  }
  return false;
}

// Its waits run `timeScale` times faster. Below the set-up, the runs that end the same on every
// system: each system's test adds what it alone can see of them.
class BootSandbox : public ::testing::Test {
 protected:
  explicit BootSandbox(uint32_t timeScale, const std::string& folderName = "orvyn-updater")
      : m_sandbox(timeScale, folderName) {}

  void SetUp() override {
    const std::string boot = m_sandbox.BootFolder();
    fs::copy_file(testsupport::Utf8Path(ORVYNBOOT_PATH), testsupport::Utf8Path(BootProgram()));
    fs::copy_file(testsupport::Utf8Path(ORVYNUPDATER_PATH),
                  testsupport::Utf8Path(boot + "/orvynupdater.exe"));
    UpdaterSandbox::WriteFile(boot + "/orvynboot.ver", INSTALLED_VERSION);
    fs::create_directories(testsupport::Utf8Path(DataFolder() + "/boot"));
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
  // With a show state, it is started as the shell starts a program with one (a shortcut set to
  // start it minimised, say).
  UpdaterProcess& StartBoot(std::vector<std::string> extra = {},
                            std::optional<int> showState = std::nullopt) {
    extra.push_back("-userpath=" + UserPathArgument() + "/");
    return StartBootFrom(std::string(), extra, showState);
  }

  // The user folder as a program that starts the boot program gives it: in the ANSI code page,
  // by its short form where the code page cannot spell it.
  std::string UserPathArgument() const {
    const std::u16string folder = platform::Utf8ToUtf16(m_sandbox.UserFolder());
    const std::optional<std::string> written = suite::WriteUserPathArgument(folder);
    EXPECT_TRUE(written.has_value());
    const std::optional<std::u16string> read =
        suite::ReadUserPathArgument(written.value_or(std::string()));
    return platform::Utf16ToUtf8(read.value_or(folder));
  }

  // The installed boot program with these arguments, from the working folder given (empty: this
  // process's), against the publisher.
  UpdaterProcess& StartBootFrom(const std::string& workingFolder,
                                const std::vector<std::string>& arguments,
                                std::optional<int> showState = std::nullopt) {
    Publisher();
    if (showState) {
      platform::ProcessStart start =
          platform::ShellExecute("open", BootProgram(), platform::JoinCommandLine(arguments),
                                 workingFolder, {}, *showState);
      EXPECT_TRUE(start.Started()) << "shell start failed with " << start.error;
      m_runs.push_back(UpdaterProcess::Adopt(std::move(start.process)));
      return m_runs.back();
    }
    std::vector<std::string> argv = {BootProgram()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    m_runs.push_back(UpdaterProcess::StartWithArguments(argv, workingFolder));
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

  // A boot patch whose download stops halfway, so that the progress page stays up; the boot
  // program started against it.
  UpdaterProcess& StartStalledDownload(std::optional<int> showState = std::nullopt) {
    const std::string patch = PublishBootPatch("orvynboot_data.bin", 4 << 20);
    EXPECT_TRUE(Publisher().SetDownloadFault(patch, tools::DownloadFault::Stall, 2 << 20));
    return StartBoot({}, showState);
  }

  // The check fails as `fault` makes it: one box with the row of that failure, which starts with
  // `row` and lists `codes`, after which the boot program ends.
  void ExpectACheckFaultShowsItsRow(tools::CheckFault fault, const std::string& row,
                                    const std::string& codes) {
    ASSERT_TRUE(Publisher().SetCheckFault(fault));
    UpdaterProcess& boot = StartBoot();
    EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 0);
    const auto boxes = m_sandbox.ShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].textId, 11001);
    EXPECT_EQ(boxes[0].captionId, 405);
    EXPECT_EQ(boxes[0].caption, "ORVYN Boot Error");
    EXPECT_EQ(boxes[0].text.rfind(row, 0), 0u) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(codes), std::string::npos) << boxes[0].text;
  }

  // The run showed one box, of the failure textId reports, whose codes (the line below its text)
  // are these alone: a box lists no codes of what the run went on from before.
  void ExpectOneBoxListingOnly(int32_t textId, const std::string& codes) {
    const auto boxes = m_sandbox.ShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].textId, textId);
    const size_t lineEnd = boxes[0].text.find('\n');
    ASSERT_NE(lineEnd, std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].text.substr(lineEnd + 1), codes) << boxes[0].text;
  }

  // This process holds the boot program's mutex as a running one would: the boot program says
  // so and ends with -1.
  void ExpectASecondBootProgramSaysItIsRunning() {
    suite::MutexHolder first;
    ASSERT_TRUE(first.Acquire(suite::SuiteMutexTable::Name(suite::SUITE_MUTEX_BOOT)));
    UpdaterProcess& boot = StartBoot();
    EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 255);  // -1
    const auto boxes = m_sandbox.ShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].textId, 403);
    EXPECT_EQ(boxes[0].captionId, 411);
    EXPECT_EQ(boxes[0].text, "The HALCYON Updater/Launcher is already running.");
  }

  // No launcher is installed: two boxes, each listing its own failure only, and the end with -1.
  void ExpectAMissingLauncherAsksForAReinstall() {
    fs::remove(testsupport::Utf8Path(LauncherProgram()));
    UpdaterProcess& boot = StartBoot();
    EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 255);  // -1
    const auto boxes = m_sandbox.ShownBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].textId, 11028);
    EXPECT_EQ(boxes[1].textId, 11018);
    EXPECT_EQ(boxes[1].text.find("11028"), std::string::npos) << boxes[1].text;
  }

  // An installed updater that is empty or cut in its first segments (what a rewrite in place left
  // when it was killed) starts and cannot go on: with a boot patch to install, the boot program
  // says so with what to do, and nothing is installed. `ended` runs after each boot program has
  // ended, before its boxes are read.
  void ExpectADamagedUpdaterIsSaidSo(const std::function<void()>& ended = {}) {
    PublishBootPatch("orvynboot_data.bin", 1 << 16);
    const std::string updater = m_sandbox.BootFolder() + "/orvynupdater.exe";
    for (const uintmax_t size : {uintmax_t{0}, uintmax_t{65536}}) {
      SCOPED_TRACE(size);
      fs::remove(testsupport::Utf8Path(updater));
      fs::copy_file(testsupport::Utf8Path(ORVYNUPDATER_PATH), testsupport::Utf8Path(updater));
      fs::resize_file(testsupport::Utf8Path(updater), size);
      fs::remove(testsupport::Utf8Path(m_sandbox.BoxLogPath()));
      UpdaterProcess& boot = StartBoot();
      EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 0);
      if (ended)
        ended();
      const auto boxes = m_sandbox.ShownBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].textId, 11041);
      EXPECT_EQ(boxes[0].caption, "ORVYN Boot Error");
      EXPECT_NE(boxes[0].text.find("Please reinstall the latest version of HALCYON."),
                std::string::npos)
          << boxes[0].text;
      EXPECT_NE(boxes[0].text.find("[11035]"), std::string::npos) << boxes[0].text;
      EXPECT_FALSE(
          fs::exists(testsupport::Utf8Path(m_sandbox.BootFolder() + "/orvynboot_data.bin")));
    }
  }

  // The updater shows a box of its own and ends with -1, which the system reports in its own way
  // (here another updater of the boot patches runs: this process holds its mutex): that box is the
  // player's only one, with no reinstall box after it, and nothing is installed.
  // allEnded waits until every program of the run has ended: the boxes are read only then, as the
  // updater may still be on its way to its box when the boot program ends.
  void ExpectAnUpdaterThatEndsAfterItsOwnBoxIsLeftAtIt(const std::function<bool()>& allEnded) {
    PublishBootPatch("orvynboot_data.bin", 1 << 16);
    suite::MutexHolder running;
    ASSERT_TRUE(running.Acquire(suite::SuiteMutexTable::Name(suite::SUITE_MUTEX_UPDATER_BOOT)));
    UpdaterProcess& boot = StartBoot();
    EXPECT_EQ(boot.Wait(RUN_BOUND_MS), 0);
    ASSERT_TRUE(allEnded());
    const auto boxes = m_sandbox.ShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].textId, 403);
    EXPECT_EQ(boxes[0].text, "The HALCYON Updater/Launcher is already running.");
    EXPECT_FALSE(fs::exists(testsupport::Utf8Path(m_sandbox.BootFolder() + "/orvynboot_data.bin")));
  }

  // After a start that installed the boot patch of 1 MiB: the updater installed it into the boot
  // folder and wrote the boot version, the patch and its list are gone while the updater copy
  // stays for the next time, and the publisher was asked twice: for the old version, then for the
  // new one, which is current.
  void ExpectTheBootPatchInstalled() {
    EXPECT_EQ(UpdaterSandbox::ReadFile(m_sandbox.BootFolder() + "/orvynboot.ver"), PATCH_VERSION);
    EXPECT_EQ(fs::file_size(testsupport::Utf8Path(m_sandbox.BootFolder() + "/orvynboot_data.bin")),
              1u << 20);
    EXPECT_FALSE(
        fs::exists(testsupport::Utf8Path(m_sandbox.Downloads() + "/LauncherPatchInstall.list")));
    EXPECT_TRUE(fs::exists(testsupport::Utf8Path(m_sandbox.Downloads() + "/orvynupdater.exe")));
    const std::vector<std::string> checks = CheckTargets();
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_NE(checks[0].find(std::string("/") + INSTALLED_VERSION + "/?time="), std::string::npos);
    EXPECT_NE(checks[1].find(std::string("/") + PATCH_VERSION + "/?time="), std::string::npos);
  }

  UpdaterSandbox m_sandbox;
  std::unique_ptr<tools::PublisherProcess> m_publisher;
  std::optional<testsupport::ScopedEnv> m_publisherAddress;
  std::optional<testsupport::ScopedEnv> m_caFile;
  std::vector<UpdaterProcess> m_runs;
};

}  // namespace orvyn::boot::testing
