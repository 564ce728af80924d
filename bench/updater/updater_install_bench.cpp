// updater_install_bench <downloads folder> <patch file name> <game folder>
// Installs one patch the way the updater does in game mode: its task reads GamePatchInstall.list
// from the downloads folder and installs through the patch client's game installer, polling and
// reporting as it does for a caller. Prints the time from the install command to the end report
// and the peak resident memory. bench/updater/compare sets it beside apply_bench on the same patch.

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "patch/client/patch_client.h"
#include "updater/core/updater_codes.h"
#include "updater/core/updater_task.h"

namespace {

using namespace orvyn;

long PeakKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The caller's side: counts the reports; no window, no boxes.
class BenchHost final : public updater::UpdaterTaskHost {
 public:
  void SendToCaller(updater::CallerLinkType type, const updater::RecordBytes&) override {
    if (type == updater::UPDATER_LINK_DONE || type == updater::UPDATER_LINK_ERROR ||
        type == updater::UPDATER_LINK_CANCELLED)
      ended = type;
    if (type == updater::UPDATER_LINK_READY)
      ready = true;
  }
  int ShowErrorBox(int textId, int, const foundation::ErrorCodeList& codes,
                   const std::string&) override {
    std::printf("box %d, first code %d\n", textId, codes.empty() ? 0 : codes.front());
    return 1;
  }
  void SetStatusItem(int, const std::string&) override {}
  void SetProgress(uint32_t) override {}
  void PostClose() override {}
  bool StartProgram(const std::u16string&) override { return false; }
  void SetProcessPriorityLowered(bool) override {}
  void WaitServingMessages(uint32_t milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }

  std::atomic<bool> ready{false};
  std::atomic<int> ended{0};
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <downloads folder> <patch file name> <game folder>\n", argv[0]);
    return 2;
  }
  const std::string downloads = argv[1];
  const std::string game = argv[3];
  std::ofstream(downloads + "/GamePatchInstall.list", std::ios::binary)
      << "patch_list_version=2\n\"ver_name=2019.01.01.0000.0001\" \"ver_file=" << game
      << "/orvyngame.ver\" \"patch_file=" << downloads << "/" << argv[2] << "\"\n";

  patch::PatchClient::CreateContext();
  updater::PatchClientInstallBackend backend;
  BenchHost host;
  updater::UpdaterStartup startup;
  startup.SetGameVersion("2019.01.01.0000.0001");
  updater::UpdaterTaskConfig config;
  config.showMode = updater::SHOW_MODE_GAME;
  config.listFolder = foundation::Utf8String(downloads.c_str());
  config.targetFolder = game;
  config.hasCaller = true;
  config.startup = &startup;
  updater::UpdaterTask task(config, backend, host, platform::CurrentClock(),
                            platform::DefaultSystemSleeper());
  task.Start();
  while (!host.ready.load())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  while (task.GetTaskState() != updater::TASK_WAIT_COMMAND)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));

  const auto start = std::chrono::steady_clock::now();
  task.StartGameInstall();
  while (host.ended.load() == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const bool done = host.ended.load() == updater::UPDATER_LINK_DONE;
  std::printf("updater %s seconds %.3f peak_kib %ld\n", done ? "ok" : "failed", seconds, PeakKiB());
  task.Stop();
  patch::PatchClient::Shutdown();
  return done ? 0 : 1;
}
