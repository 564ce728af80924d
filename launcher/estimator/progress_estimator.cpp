/*
 * Turns byte counts of patch downloads and installs into speed, percent and remaining minutes.
 * Reset takes the patch list and its totals; each update then feeds its channel's sample ring,
 * derives a speed from neighbouring samples, adds the time expected for the other channel and
 * smooths the minutes. EndDownload and EndInstall move finished patches into the completed sums,
 * and installs must end in list order because an index picks the patch size. The updates, the End
 * calls, Reset and ClearProgressSamples hold m_lock; AddSample and SmoothMinutes run under it and
 * must not take it again.
 */
#include "launcher/estimator/progress_estimator.h"

#include <algorithm>
#include <limits>
#include <map>

#include "launcher/core/installed_versions.h"

namespace orvyn::launcher {
namespace {

constexpr int PAIR_COUNT = ProgressEstimator::RING_SIZE - 1;
constexpr double PAIR_GAP_LIMIT = 5.0;  // seconds: a longer gap is a pause, not a speed
constexpr double MINIMUM_PAIRED_TIME = 3.9;
constexpr int MINIMUM_PAIRS = 4;
constexpr int INSTALL_WARM_UP = 3;
// Stops the call counter from growing without end while keeping it well above the warm-up count.
constexpr int32_t CALL_COUNT_LIMIT = 1000;
constexpr double SAFETY_FACTOR = 0.75;
constexpr double ASSUMED_SPEED_MARGIN = 1.2;
constexpr double INITIAL_DOWNLOAD_SPEED = 1048576.0;
constexpr double INITIAL_INSTALL_SPEED = 5242880.0;
constexpr int32_t SHOWN_MINUTES_LIMIT = 10000;
constexpr uint64_t SPACE_UNIT = 4096;
// 256 x 4,096 bytes: 1 MiB more for each patch in the need that Reset works out.
constexpr uint64_t PER_PATCH_EXTRA_UNITS = 256;

uint64_t SaturatingAdd(uint64_t a, uint64_t b) {
  // Compared by subtraction, because a + b itself would already have wrapped.
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max()
                                                      : a + b;
}

uint64_t SaturatingMultiply(uint64_t a, uint64_t b) {
  if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a)
    return std::numeric_limits<uint64_t>::max();
  return a * b;
}

uint64_t ClampedDifference(uint64_t a, uint64_t b) {
  // Done bytes can exceed an announced total; the rest is then 0 instead of a huge wrapped number.
  return a > b ? a - b : 0;
}

// (units A + units B + extra) x 4,096 + bytes, saturating: the numbers come from the server.
uint64_t InstallNeed(const patch::PatchListEntry& entry, uint64_t extraUnits) {
  const uint64_t units =
      SaturatingAdd(SaturatingAdd(entry.spaceUnitsB, entry.spaceUnitsA), extraUnits);
  return SaturatingAdd(SaturatingMultiply(units, SPACE_UNIT), entry.spaceBytes);
}

// Rounds up: 2.1 becomes 3.099 and so 3, while 2.0 stays 2. The negated comparison also catches
// NaN and infinity, which could not be converted to an integer.
int32_t ToMinutes(double minutes) {
  const double rounded = minutes + 0.999;
  if (!(rounded < static_cast<double>(std::numeric_limits<int32_t>::max())))
    return std::numeric_limits<int32_t>::max();
  return rounded < 0.0 ? 0 : static_cast<int32_t>(rounded);
}

}  // namespace

ProgressEstimator::ProgressEstimator(const platform::Clock& clock) : m_clock(clock) {}

ProgressEstimator& ProgressEstimator::Instance() {
  static ProgressEstimator estimator;
  return estimator;
}

double ProgressEstimator::Now() const {
  return static_cast<double>(m_clock.MicrosecondCounter()) * 1e-6;
}

// Starts the totals and completed sums anew but leaves the sample rings, the valid flags and the
// last shown minutes alone; ClearProgressSamples handles the first two.
void ProgressEstimator::Reset(const patch::VersionCheckResult& result, uint64_t) {
  const std::lock_guard<std::mutex> lock(m_lock);
  m_patchSizes.clear();
  m_installIndex = 0;
  m_downloadTotal = 0;
  m_installTotal = 0;
  m_downloadCompleted = 0;
  m_installCompleted = 0;
  m_downloadMinutes = 0.0f;
  m_installMinutes = 0.0f;
  uint64_t largest = 0;
  m_maxInstallNeed = 0;
  for (const patch::PatchListEntry& entry : result.patchList) {
    m_patchSizes.push_back(entry.patchSize);
    m_downloadTotal = SaturatingAdd(m_downloadTotal, entry.patchSize);
    m_installTotal = SaturatingAdd(m_installTotal, entry.patchSize);
    largest = std::max(largest, entry.patchSize);
    m_maxInstallNeed = std::max(m_maxInstallNeed, InstallNeed(entry, PER_PATCH_EXTRA_UNITS));
  }
  m_maxPatchNeed = SaturatingAdd(largest, PATCH_NEED_MARGIN);
  // Starting guesses only: 600 MiB gives 600 s of download and 120 s of install. m_valid is not
  // set here, so the updates do not take these speeds for measured ones.
  Channel& download = m_channels[CHANNEL_DOWNLOAD];
  download.m_remainingBytes = m_downloadTotal;
  download.m_speed = static_cast<float>(INITIAL_DOWNLOAD_SPEED);
  download.m_remainingSeconds = static_cast<float>(m_downloadTotal / INITIAL_DOWNLOAD_SPEED);
  Channel& install = m_channels[CHANNEL_INSTALL];
  install.m_remainingBytes = m_installTotal;
  install.m_speed = static_cast<float>(INITIAL_INSTALL_SPEED);
  install.m_remainingSeconds = static_cast<float>(m_installTotal / INITIAL_INSTALL_SPEED);
}

uint64_t ProgressEstimator::GetDownloadSpaceNeeded() const {
  return m_maxPatchNeed;
}

// Mode -1 returns the largest single need found by the last Reset plus a margin. Other modes add
// up, over the expansions in the list, what the largest patch needs beyond the data already there:
// needs of 500 and 300 with 200 and 400 present give 300 + 0.
uint64_t ProgressEstimator::GetInstallSpaceNeeded(const patch::VersionCheckResult& result,
                                                  const std::string& dataFolder, int mode) {
  if (mode == -1)
    return SaturatingAdd(m_maxInstallNeed, PATCH_NEED_MARGIN);
  struct Repository {
    uint64_t need = 0;
    uint64_t current = 0;
  };
  std::map<int, Repository> repositories;
  for (const patch::PatchListEntry& entry : result.patchList) {
    int index = ExpansionNumberFromPath(entry.url.CStr());
    // An address without an expansion marker belongs to the game itself, index 0.
    if (index < 0)
      index = 0;
    auto [it, first] = repositories.try_emplace(index);
    // The folder is measured once per expansion, at its first patch in the list.
    if (first)
      it->second.current = GetExpansionDataSize(dataFolder, index);
    it->second.need = std::max(it->second.need, InstallNeed(entry, 0));
  }
  uint64_t total = 0;
  for (const auto& [index, repository] : repositories) {
    if (index <= 254 && repository.need > repository.current)
      total = SaturatingAdd(total, repository.need - repository.current);
  }
  return total;
}

// Stores one sample and returns speed and remaining seconds, or nothing while the ring holds too
// little. A successful estimate also marks the channel valid, which it stays until
// ClearProgressSamples.
std::optional<ProgressEstimator::Estimate> ProgressEstimator::AddSample(int channel, uint64_t bytes,
                                                                        uint64_t remaining) {
  Channel& ch = m_channels[static_cast<size_t>(channel)];
  // After a change of channel an invalid slot goes between the old samples and the new one, so the
  // time spent on the other channel is not paired into a speed. The install warm-up starts again
  // as well.
  if (m_lastChannel != -1 && m_lastChannel != channel) {
    ch.m_ring[static_cast<size_t>(ch.m_ringIndex)].m_sampleValid = 0;
    ch.m_ringIndex = (ch.m_ringIndex + 1) % RING_SIZE;
    ch.m_callCount = 0;
  }
  m_lastChannel = channel;
  ch.m_callCount = std::min(ch.m_callCount + 1, CALL_COUNT_LIMIT);
  // The first three install calls after a change of channel store nothing; the fourth does.
  if (channel == CHANNEL_DOWNLOAD || ch.m_callCount > INSTALL_WARM_UP) {
    ch.m_ring[static_cast<size_t>(ch.m_ringIndex)] = {Now(), bytes, channel, 1};
  }
  ch.m_ringIndex = (ch.m_ringIndex + 1) % RING_SIZE;

  double timeSum = 0.0;
  double byteSum = 0.0;
  int pairs = 0;
  // m_ringIndex now points at the oldest slot, so the walk runs from old to new and stops before
  // pairing the newest sample with the oldest.
  for (int i = 0; i < PAIR_COUNT; ++i) {
    const Sample& earlier = ch.m_ring[static_cast<size_t>((ch.m_ringIndex + i) % RING_SIZE)];
    const Sample& later = ch.m_ring[static_cast<size_t>((ch.m_ringIndex + i + 1) % RING_SIZE)];
    // A byte count of 0 counts as no sample, and time has to move forward or the pair would give
    // no usable speed.
    if (earlier.m_bytes == 0 || later.m_bytes == 0 || earlier.m_channel != later.m_channel ||
        !earlier.m_sampleValid || !later.m_sampleValid || !(later.m_time > earlier.m_time)) {
      continue;
    }
    const double gap = later.m_time - earlier.m_time;
    // A count that went down belongs to the next file: it is no speed (a wrapped difference
    // would read as an absurd one).
    if (gap >= PAIR_GAP_LIMIT || later.m_bytes < earlier.m_bytes)
      continue;
    timeSum += gap;
    byteSum += static_cast<double>(later.m_bytes - earlier.m_bytes);
    ++pairs;
  }
  // Samples one second apart are enough from the fifth on: four pairs and 4.0 s. Requiring bytes
  // above 0 keeps the speed from being 0, which is divided by below.
  if (pairs < MINIMUM_PAIRS || timeSum < MINIMUM_PAIRED_TIME || byteSum <= 0.0)
    return std::nullopt;
  double speed = byteSum / timeSum;
  // Install speed is averaged with the lowest one measured so far, a negative value meaning none
  // yet: 6 MiB/s with a lowest of 2 gives 4.
  if (channel == CHANNEL_INSTALL) {
    if (m_lowestInstallSpeed < 0.0 || speed < m_lowestInstallSpeed)
      m_lowestInstallSpeed = speed;
    speed = (speed + m_lowestInstallSpeed) * 0.5;
  }
  // The time is reckoned at three quarters of the speed: 300 MiB at 4 MiB/s gives 100 s, not 75.
  // The speed returned is not reduced.
  const double seconds = static_cast<double>(remaining) / (speed * SAFETY_FACTOR);
  ch.m_speed = static_cast<float>(speed);
  ch.m_remainingSeconds = static_cast<float>(seconds);
  ch.m_valid = 1;
  return Estimate{speed, seconds};
}

bool ProgressEstimator::UpdateDownload(ProgressReport& report,
                                       const patch::PatchDownloadProgress& progress) {
  const std::lock_guard<std::mutex> lock(m_lock);
  uint64_t total = m_downloadTotal;
  // A total of 0 would be a division by 0 in the percent below.
  if (total == 0 || total > DOWNLOAD_TOTAL_LIMIT) {
    total = 1;
    m_downloadTotal = 1;
  }
  report.m_totalBytes = total;
  const uint64_t done = SaturatingAdd(SaturatingAdd(m_downloadCompleted, progress.resumeOffset),
                                      progress.bytesReceived);
  report.m_doneBytes = done;
  Channel& download = m_channels[CHANNEL_DOWNLOAD];
  Channel& install = m_channels[CHANNEL_INSTALL];
  download.m_doneBytes = done;
  download.m_remainingBytes = ClampedDifference(m_installTotal, done);

  // Only bytes received in this transfer are sampled, so a resumed part adds to the progress but
  // not to the speed.
  const auto estimate =
      AddSample(CHANNEL_DOWNLOAD, progress.bytesReceived, ClampedDifference(total, done));
  const double speed = estimate ? estimate->speed : 0.0;
  const double seconds = estimate ? estimate->seconds : 0.0;
  m_downloadMinutes = static_cast<float>(seconds / 60.0);

  // Stays empty when this call gave no speed and installs have none either; the report then keeps
  // the minutes it came in with.
  std::optional<double> minutes;
  if (!install.m_valid && speed != 0.0) {
    // Keeps the assumed install speed from falling below the download speed / 1.2: 12 MiB/s
    // measured while 5 is assumed raises it to 10.
    if (speed > ASSUMED_SPEED_MARGIN * m_assumedInstallSpeed)
      m_assumedInstallSpeed = speed / ASSUMED_SPEED_MARGIN;
    minutes = static_cast<double>(install.m_remainingBytes) / m_assumedInstallSpeed / 60.0 +
              seconds / 60.0;
  } else if (install.m_valid && !download.m_valid && install.m_speed > 0.0f) {
    minutes =
        static_cast<double>(download.m_remainingBytes) / install.m_speed / 60.0 + m_installMinutes;
  } else if (install.m_valid && download.m_valid) {
    minutes = m_installMinutes + seconds / 60.0;
  }
  if (minutes)
    report.m_remainingMinutes = ToMinutes(*minutes);
  report.m_speedMiB = static_cast<float>(speed / static_cast<double>(MIB));
  // Download and install each make up half of the percent. With both totals at 400, 100 installed
  // and 200 downloaded give 12.5 + 25 = 37.5.
  const double installPart = m_installTotal == 0 ? 0.0
                                                 : static_cast<double>(m_installCompleted) * 50.0 /
                                                       static_cast<double>(m_installTotal);
  report.m_percent = static_cast<float>(installPart + static_cast<double>(done) * 50.0 /
                                                          static_cast<double>(total));

  // Without a measured speed on either channel the byte counts and percent are still filled in,
  // but smoothing is skipped, so the last shown minutes do not change.
  if (!download.m_valid && !install.m_valid) {
    report.m_remainingMinutes = 0;
    report.m_speedMiB = 0.0f;
    return false;
  }
  // The floor is 0.2 minutes for each patch not yet installed: 12 patches give 2.4, cut to 2.
  const double patches = static_cast<double>(m_patchSizes.size()) - m_installIndex;
  SmoothMinutes(report, patches * 2.0 * 0.1);
  // Only the report is set to 0; m_lastShownMinutes keeps the large value for the next smoothing.
  if (report.m_remainingMinutes >= SHOWN_MINUTES_LIMIT)
    report.m_remainingMinutes = 0;
  return true;
}

bool ProgressEstimator::UpdateInstall(ProgressReport& report, uint64_t done, uint64_t size) {
  const std::lock_guard<std::mutex> lock(m_lock);
  uint64_t scaled = 0;
  const bool hasPatch =
      m_installIndex >= 0 && static_cast<size_t>(m_installIndex) < m_patchSizes.size();
  // Install progress is scaled to the patch's listed size, the unit of the totals: 30 of 120 done
  // in a 100 MiB patch counts as 25 MiB. A size of 0 or an index past the list counts as nothing.
  if (size != 0 && hasPatch) {
    const double part = static_cast<double>(m_patchSizes[static_cast<size_t>(m_installIndex)]) *
                        (static_cast<double>(done) / static_cast<double>(size));
    // Converting a double beyond the uint64_t range is undefined, so the limit lies just under
    // 2^64, about 1.84e19.
    scaled = part >= 1.8e19 ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(part);
  }
  const uint64_t installed = SaturatingAdd(m_installCompleted, scaled);
  Channel& download = m_channels[CHANNEL_DOWNLOAD];
  Channel& install = m_channels[CHANNEL_INSTALL];
  install.m_doneBytes = installed;
  install.m_remainingBytes = ClampedDifference(m_installTotal, installed);

  const auto estimate =
      AddSample(CHANNEL_INSTALL, done, ClampedDifference(m_installTotal, installed));
  const double speed = estimate ? estimate->speed : 0.0;
  const double seconds = estimate ? estimate->seconds : 0.0;
  m_installMinutes = static_cast<float>(seconds / 60.0);

  // Mirrors UpdateDownload: without a measured download speed the install speed serves for both
  // parts, and without a measured install speed the assumed one fills in.
  std::optional<double> minutes;
  if (!download.m_valid && speed != 0.0) {
    minutes = static_cast<double>(download.m_remainingBytes) / speed / 60.0 + seconds / 60.0;
  } else if (download.m_valid && !install.m_valid) {
    minutes = static_cast<double>(install.m_remainingBytes) / m_assumedInstallSpeed / 60.0 +
              m_downloadMinutes;
  } else if (download.m_valid && install.m_valid) {
    minutes = m_downloadMinutes + seconds / 60.0;
  }
  if (minutes)
    report.m_remainingMinutes = ToMinutes(*minutes);
  report.m_speedMiB = static_cast<float>(speed / static_cast<double>(MIB));
  const double downloadPart =
      m_downloadTotal == 0
          ? 0.0
          : static_cast<double>(m_downloadCompleted) * 50.0 / static_cast<double>(m_downloadTotal);
  const double installPart = m_installTotal == 0 ? 0.0
                                                 : static_cast<double>(installed) * 50.0 /
                                                       static_cast<double>(m_installTotal);
  report.m_percent = static_cast<float>(downloadPart + installPart);

  if (!download.m_valid && !install.m_valid) {
    report.m_remainingMinutes = 0;
    report.m_speedMiB = 0.0f;
    return false;
  }
  const double patches = static_cast<double>(m_patchSizes.size()) - m_installIndex;
  SmoothMinutes(report, (patches * 2.0 - 1.0) * 0.1);
  if (report.m_remainingMinutes >= SHOWN_MINUTES_LIMIT)
    report.m_remainingMinutes = 0;
  return true;
}

// Moves the shown minutes towards the new value in small steps so that the display does not jump,
// then applies the floor and remembers the result for the next call.
void ProgressEstimator::SmoothMinutes(ProgressReport& report, double floor) {
  const int32_t value = report.m_remainingMinutes;
  int32_t shown = value;
  if (m_hasLastShown) {
    const int64_t last = m_lastShownMinutes;
    const int64_t difference = static_cast<int64_t>(value) - last;
    int64_t next;
    // With 30 shown last, a new value of 18 gives 27, while 5 is too far off for steps and gives 5
    // + 10 = 15.
    if (difference < -20) {
      next = static_cast<int64_t>(value) + 10;
    } else if (difference <= -11) {
      next = last - 3;
    } else if (difference <= -6) {
      next = last - 2;
    } else if (difference <= -1) {
      next = last - 1;
    } else if (difference <= 3) {
      next = last;
    } else if (difference <= 5) {
      next = last + 1;
    } else if (difference <= 10) {
      next = last + 2;
    } else if (difference <= 20) {
      next = last + 3;
    } else {
      // A rise of more than 20 is followed to within 10 minutes: from 10 to 40 shows 30.
      next = static_cast<int64_t>(value) - 10;
    }
    shown = static_cast<int32_t>(std::clamp<int64_t>(next, 0, std::numeric_limits<int32_t>::max()));
  }
  const int32_t floorMinutes = static_cast<int32_t>(floor);
  if (shown < floorMinutes)
    shown = floorMinutes;
  report.m_remainingMinutes = shown;
  m_lastShownMinutes = shown;
  m_hasLastShown = true;
}

// To be called once per finished patch, before the next one reports progress: a patch resumed at
// 40 with a content length of 60 adds 100.
void ProgressEstimator::EndDownload(const patch::PatchDownloadProgress& progress) {
  const std::lock_guard<std::mutex> lock(m_lock);
  m_downloadCompleted = SaturatingAdd(m_downloadCompleted,
                                      SaturatingAdd(progress.resumeOffset, progress.contentLength));
}

// Adds the listed size rather than the scaled progress, so rounding does not build up. The index
// also moves on past the end of the list, where nothing more is added.
void ProgressEstimator::EndInstall() {
  const std::lock_guard<std::mutex> lock(m_lock);
  if (m_installIndex >= 0 && static_cast<size_t>(m_installIndex) < m_patchSizes.size())
    m_installCompleted =
        SaturatingAdd(m_installCompleted, m_patchSizes[static_cast<size_t>(m_installIndex)]);
  ++m_installIndex;
}

// Both updates return false afterwards until one channel has enough new samples. The lowest
// install speed and the last shown minutes are kept.
void ProgressEstimator::ClearProgressSamples() {
  const std::lock_guard<std::mutex> lock(m_lock);
  for (Channel& channel : m_channels) {
    channel.m_valid = 0;
    for (Sample& sample : channel.m_ring)
      sample = Sample{};
  }
}

}  // namespace orvyn::launcher
