#include "boot/core/download_progress.h"

#include <cmath>
#include <limits>

namespace orvyn::boot {
namespace {

constexpr double MEBIBYTE = 1048576.0;

int32_t Truncated(double value) {
  if (!(value > 0))
    return 0;
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

}  // namespace

void DownloadSpeedWindow::AddSample(uint32_t nowMs, uint64_t downloadedBytes) {
  m_samples.push_back({nowMs, downloadedBytes});
  while (m_samples.size() >= 2 && nowMs - m_samples.front().timeMs > WINDOW_MS)
    m_samples.pop_front();
  while (m_samples.size() > MAX_SAMPLES)
    m_samples.pop_front();
  if (m_samples.size() < 2)
    return;
  const Sample& oldest = m_samples.front();
  const Sample& newest = m_samples.back();
  const uint32_t elapsedMs = newest.timeMs - oldest.timeMs;
  if (elapsedMs == 0 || newest.bytes < oldest.bytes)
    return;
  const double bytes = static_cast<double>(newest.bytes - oldest.bytes);
  m_speed = static_cast<float>(bytes * 1000.0 / (static_cast<double>(elapsedMs) * MEBIBYTE));
}

void DownloadSpeedWindow::Clear() {
  m_samples.clear();
}

DownloadDisplay ComputeDownloadDisplay(uint64_t done, uint64_t total, float speed) {
  DownloadDisplay display;
  display.doneHundredths = Truncated(static_cast<double>(done) / MEBIBYTE * 100.0);
  display.totalHundredths = Truncated(static_cast<double>(total) / MEBIBYTE * 100.0);
  display.speedHundredths = Truncated(static_cast<double>(speed) * 100.0);
  if (speed > 0) {
    const double left = done < total ? static_cast<double>(total - done) : 0.0;
    display.minutesLeft = Truncated(1.0 + std::floor(left / (speed * MEBIBYTE * 60.0)));
  }
  if (total != 0) {
    // done * 100 / total without the product overflowing.
    const unsigned __int128 position = static_cast<unsigned __int128>(done) * 100u / total;
    display.barPosition = position > 100 ? 100 : static_cast<int32_t>(position);
  }
  return display;
}

}  // namespace orvyn::boot
