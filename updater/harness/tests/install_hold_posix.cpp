#include <atomic>
#include <filesystem>
#include <thread>

#include "testsupport/traced_process_posix.h"
#include "updater/harness/tests/install_hold.h"
#include "updater/harness/tests/updater_fixture.h"

namespace orvyn::updater::harness {

bool HoldTheInstallWhile(platform::ProcessId updater, const std::string& folder,
                         const std::string& name, const std::function<void()>& start,
                         const std::function<void()>& step) {
  // The system names an open file by its path with every link followed.
  std::error_code error;
  const std::string wantedFolder = std::filesystem::weakly_canonical(folder, error).string();
  if (error)
    return false;
  // Traced from before the start, so the install's first write cannot pass unseen. The window's
  // thread runs on untraced: it paints and answers while the install is held.
  testsupport::TracedProcess traced(static_cast<pid_t>(updater),
                                    testsupport::TracedProcess::Stepped::AllButTheFirst);
  if (!traced.Traced())
    return false;
  // The start may wait for the updater's answer, which comes only while the updater is let run.
  std::atomic<bool> started{false};
  std::thread starting([&] {
    start();
    started.store(true);
  });
  const auto named = [&](const std::string& path) {
    const size_t folderEnd = path.rfind('/');
    return folderEnd != std::string::npos && path.compare(0, folderEnd, wantedFolder) == 0 &&
           path.find(name, folderEnd) != std::string::npos;
  };
  const auto held = RunUntilTheCallOnceStarted(
      started, [&] { return traced.Traced(); }, kReportBoundMs,
      [&](uint32_t boundMs) { return traced.RunUntilACallOn(named, boundMs); });
  if (!held) {
    traced.HoldWhile(0, [&] { starting.join(); });
    return false;
  }
  traced.HoldWhile(*held, [&] {
    starting.join();
    step();
  });
  return true;
}

}  // namespace orvyn::updater::harness
