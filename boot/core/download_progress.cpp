/*
 * Samples of a running download become the numbers of the progress display. AddSample keeps a
 * sliding window and derives the speed from its two ends; a caller hands that speed with the
 * current byte counts to ComputeDownloadDisplay, which holds no state. Out-of-range values are
 * clamped before they become 32-bit integers.
 */
#include "boot/core/download_progress.h"

#include <cmath>
#include <limits>

namespace orvyn::boot {
namespace {

constexpr double MEBIBYTE = 1048576.0;

int32_t Truncated(double value) {
  // Negated so that NaN gives 0 too: converting it to an integer is undefined.
  if (!(value > 0))
    return 0;
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

// part * scale / whole for part < whole, exact without a wider type (32-bit builds have none):
// part is multiplied bit by bit of scale, the remainder kept below whole so nothing overflows.
uint32_t ScaledBelow(uint64_t part, uint64_t whole, uint32_t scale) {
  uint32_t quotient = 0;
  uint64_t remainder = 0;
  for (int bit = 31; bit >= 0; --bit) {
    quotient *= 2;
    // Asks whether twice the remainder reaches whole without forming the double. With part 1,
    // whole 2 and scale 100 the quotient grows 1, 3, 6, 12, 25, 50.
    if (remainder >= whole - remainder) {
      remainder -= whole - remainder;
      ++quotient;
    } else {
      remainder *= 2;
    }
    if ((scale >> bit) & 1u) {
      if (remainder >= whole - part) {
        remainder -= whole - part;
        ++quotient;
      } else {
        remainder += part;
      }
    }
  }
  return quotient;
}

}  // namespace

void DownloadSpeedWindow::AddSample(uint32_t nowMs, uint64_t downloadedBytes) {
  m_samples.push_back({nowMs, downloadedBytes});
  // Unsigned subtraction survives the tick count's wrap: 100 after 4294967196 is 200 ms.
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
  // The speed stays, so the display holds its last value until two new samples are in.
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
    // ScaledBelow needs done below total, so the full bar is decided first.
    display.barPosition = done >= total ? 100 : static_cast<int32_t>(ScaledBelow(done, total, 100));
  }
  return display;
}

}  // namespace orvyn::boot
