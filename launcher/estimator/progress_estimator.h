#pragma once
// One progress figure for a whole patch run (half download, half install), the current speed and
// the remaining minutes. Each phase's speed is measured over a ring of recent samples; a phase not
// yet measured is assumed; a safety margin is added; the shown minutes are smoothed so they do not
// jump. The worker feeds downloads, the UI thread feeds the updater's install samples: one lock
// keeps the two apart.
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "patch/client/patch_records.h"
#include "platform/core/clock.h"

namespace orvyn::launcher {

// What an update leaves for the page.
struct ProgressReport {
  int32_t m_remainingMinutes = 0;
  float m_percent = 0.0f;     // 0 to 100
  float m_speedMiB = 0.0f;    // MiB per second
  uint64_t m_totalBytes = 0;  // download updates only
  uint64_t m_doneBytes = 0;   // download updates only
};

class ProgressEstimator {
 public:
  static constexpr int RING_SIZE = 50;
  static constexpr int CHANNEL_DOWNLOAD = 0;
  static constexpr int CHANNEL_INSTALL = 1;
  static constexpr uint64_t MIB = 1048576;
  static constexpr uint64_t PATCH_NEED_MARGIN = 0xA00000;            // 10 MiB
  static constexpr uint64_t DOWNLOAD_TOTAL_LIMIT = 0x1900000000ull;  // 100 GiB

  // The clock's microsecond counter is the estimator's time.
  explicit ProgressEstimator(const platform::Clock& clock = platform::CurrentClock());

  // The process's estimator.
  static ProgressEstimator& Instance();

  // Prepares a run from the result's patch list. Sample rings, estimates and the smoothing memory
  // stay from earlier runs of the process.
  void Reset(const patch::VersionCheckResult& result, uint64_t installedBaseSize);
  // The largest patch plus 10 MiB.
  uint64_t GetDownloadSpaceNeeded() const;
  // Mode -1: the largest per-patch install estimate plus 10 MiB. Otherwise the bytes by which the
  // repositories under the data folder are expected to grow.
  uint64_t GetInstallSpaceNeeded(const patch::VersionCheckResult& result,
                                 const std::string& dataFolder, int mode = 0);

  bool UpdateDownload(ProgressReport& report, const patch::PatchDownloadProgress& progress);
  bool UpdateInstall(ProgressReport& report, uint64_t done, uint64_t size);
  void BeginDownload() {}
  void BeginInstall() {}
  void EndDownload(const patch::PatchDownloadProgress& progress);
  void EndInstall();
  void SetHistoryPatch(bool history) { m_historyPatch = history; }
  // Forgets both channels' samples and estimates (a stopped install).
  void ClearProgressSamples();

  // The report the worker and the install handler fill.
  ProgressReport& Report() { return m_report; }

  // Moves the report's new minutes towards the last shown value by the smoothing steps, then up
  // to the floor; remembers what is shown.
  void SmoothMinutes(ProgressReport& report, double floor);

 private:
  struct Sample {
    double m_time = 0.0;
    uint64_t m_bytes = 0;
    int32_t m_channel = 0;
    int32_t m_sampleValid = 0;
  };
  struct Channel {
    uint64_t m_doneBytes = 0;
    uint64_t m_remainingBytes = 0;
    float m_speed = 0.0f;
    float m_remainingSeconds = 0.0f;
    int32_t m_valid = 0;
    int32_t m_ringIndex = 0;
    std::array<Sample, RING_SIZE> m_ring{};
    int32_t m_callCount = 0;
  };
  struct Estimate {
    double speed;
    double seconds;
  };

  std::optional<Estimate> AddSample(int channel, uint64_t bytes, uint64_t remaining);
  double Now() const;

  const platform::Clock& m_clock;
  std::mutex m_lock;
  std::vector<uint64_t> m_patchSizes;
  int32_t m_installIndex = 0;
  uint64_t m_downloadTotal = 0;
  uint64_t m_installTotal = 0;
  uint64_t m_downloadCompleted = 0;
  uint64_t m_installCompleted = 0;
  uint64_t m_maxPatchNeed = 0;
  uint64_t m_maxInstallNeed = 0;
  float m_downloadMinutes = 0.0f;
  float m_installMinutes = 0.0f;
  std::array<Channel, 2> m_channels{};
  bool m_historyPatch = false;
  // Kept for the life of the process.
  int32_t m_lastChannel = -1;
  int32_t m_lastShownMinutes = -1;
  bool m_hasLastShown = false;
  double m_lowestInstallSpeed = -1.0;
  double m_assumedInstallSpeed = 6291456.0;  // 6 MiB/s
  ProgressReport m_report;
};

}  // namespace orvyn::launcher
