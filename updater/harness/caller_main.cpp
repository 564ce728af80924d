// orvyn_updater_caller: plays the updater's caller from the command line.
//   orvyn_updater_caller install <updater program> <downloads folder> <patch file> <game folder>
//     places the updater in the downloads folder, starts it in game mode for a window of its own,
//     has it install the patch (a version-2 list) and prints the time from the install command
//     to the end report and the updater's peak resident memory, then stops it.
//   orvyn_updater_caller send <window> <type> [record as hex]
//     sends one message from a process that is not the updater's caller; prints the answer.
//   orvyn_updater_caller hold <record file>
//     opens a caller window and writes its handle into the record file, then the file
//     <record file>.hello once an updater's hello came; sends nothing and runs until it is killed.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/fs/file_system.h"
#include "testsupport/utf8_path.h"
#include "updater/harness/caller_window.h"
#include "updater/harness/updater_run.h"

namespace {

using namespace orvyn;
using namespace orvyn::updater;

int Install(const std::string& program, const std::string& downloads, const std::string& patch,
            const std::string& game) {
  harness::UpdaterSandbox sandbox;  // runtime and lock folders of its own
  const std::string updater = downloads + "/orvynupdater.exe";
  std::filesystem::copy_file(testsupport::Utf8Path(program), testsupport::Utf8Path(updater),
                             std::filesystem::copy_options::overwrite_existing);
  harness::UpdaterSandbox::WriteFile(
      downloads + "/GamePatchInstall.list",
      "patch_list_version=2\n\"ver_name=2019.01.01.0000.0001\" \"ver_file=" + game +
          "/orvyngame.ver\" \"patch_file=" + downloads + "/" + patch + "\"\n");
  harness::CallerWindow caller;
  if (!caller.IsOpen()) {
    std::fprintf(stderr, "no caller window\n");
    return 1;
  }
  harness::UpdaterKeys keys;
  keys.nextExe = game + "/orvyn.exe";
  keys.callerWindow = std::to_string(caller.Handle());
  keys.userPath = sandbox.UserFolder();
  harness::UpdaterProcess run =
      harness::UpdaterProcess::Start(updater, EncodeUpdaterArguments(keys, sandbox.UpdaterClock()));
  const auto hello = caller.WaitFor(UPDATER_LINK_HELLO, 30000);
  const auto ready = caller.WaitFor(UPDATER_LINK_READY, 30000);
  if (hello) {
    // A heartbeat a second, as the launcher sends them, or the updater gives up on its caller.
    caller.KeepAlive(
        static_cast<platform::WindowHandle>(
            UpdaterHelloRecord::Decode(hello->record).value_or(UpdaterHelloRecord{}).updaterWindow),
        1000);
  }
  if (!ready) {
    std::fprintf(stderr, "the updater did not report ready\n");
    return 1;
  }
  const auto window = static_cast<platform::WindowHandle>(
      ReadyRecord::Decode(ready->record).value_or(ReadyRecord{}).updaterWindow);
  const auto start = std::chrono::steady_clock::now();
  caller.Send(window, UPDATER_LINK_GAME_VERSION,
              *GameVersionRecord{"2019.01.01.0000.0001"}.Encode());
  bool done = false;
  for (int waited = 0; waited < 3600 * 20 && !done; ++waited) {
    if (caller.WaitFor(UPDATER_LINK_DONE, 50)) {
      done = true;
    } else if (caller.CountOf(UPDATER_LINK_ERROR) > 0 || !run.StaysRunningFor(0)) {
      break;
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const uint64_t peak = run.PeakResidentKiB();
  caller.Send(window, UPDATER_LINK_STOP);
  const std::optional<int> exitCode = run.Wait(30000);
  std::printf("updater %s seconds %.3f peak_kib %llu exit %d\n", done ? "ok" : "failed", seconds,
              static_cast<unsigned long long>(peak), exitCode.value_or(-1));
  return done ? 0 : 1;
}

int SendOne(const std::string& window, const std::string& type, const std::string& hex) {
  RecordBytes record;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    record.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  harness::CallerWindow self;
  const auto answer = self.SendRaw(static_cast<platform::WindowHandle>(std::stoul(window)),
                                   std::stoull(type), self.Handle(), record);
  if (answer)
    std::printf("result %lld\n", static_cast<long long>(*answer));
  else
    std::printf("failed\n");
  return answer ? 0 : 1;
}

// The C runtime gives the arguments in the ANSI code page; the harness works in UTF-8.
std::string Utf8Argument(const char* argument) {
  return testsupport::Utf8Text(std::filesystem::path(argument));
}

std::string AbsoluteFolder(const char* argument) {
  return testsupport::GenericUtf8Text(
      std::filesystem::absolute(std::filesystem::path(argument)).lexically_normal());
}

int Hold(const std::string& record) {
  harness::CallerWindow caller;
  if (!caller.IsOpen() ||
      !harness::UpdaterSandbox::WriteFile(record + ".tmp", std::to_string(caller.Handle())) ||
      platform::fs::RealFileSystem().Rename(record + ".tmp", record) != 0) {
    std::fprintf(stderr, "no caller window\n");
    return 1;
  }
  while (!caller.WaitFor(UPDATER_LINK_HELLO, 60000)) {
  }
  harness::UpdaterSandbox::WriteFile(record + ".hello", "");
  for (;;)
    std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  // The updater reads the list's paths against its own folder: both folders go absolute.
  if (mode == "install" && argc == 6)
    return Install(Utf8Argument(argv[2]), AbsoluteFolder(argv[3]), Utf8Argument(argv[4]),
                   AbsoluteFolder(argv[5]));
  if (mode == "send" && (argc == 4 || argc == 5))
    return SendOne(argv[2], argv[3], argc == 5 ? argv[4] : "");
  if (mode == "hold" && argc == 3)
    return Hold(Utf8Argument(argv[2]));
  std::fprintf(stderr,
               "usage: %s install <updater> <downloads folder> <patch file> <game folder>\n"
               "       %s send <window> <type> [record hex]\n"
               "       %s hold <record file>\n",
               argv[0], argv[0], argv[0]);
  return 2;
}
