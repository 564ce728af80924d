#pragma once
// What the boot window shows while the boot patch downloads: the speed over a short window of
// samples, the sizes and speed in hundredths, the minutes left and the bar's position.
#include <cstddef>
#include <cstdint>
#include <deque>

namespace orvyn::boot {

class DownloadSpeedWindow {
 public:
  static constexpr uint32_t WINDOW_MS = 2000;
  static constexpr size_t MAX_SAMPLES = 40;

  // Adds a sample, drops the oldest while two or more are held and it is more than
  // 2 s older, then the oldest
  // beyond 40, and recomputes the speed from the oldest and newest kept.
  void AddSample(uint32_t nowMs, uint64_t downloadedBytes);
  void Clear();
  size_t SampleCount() const { return m_samples.size(); }
  // MiB per second. With fewer than two samples, no time between them, or a count that fell (a
  // restarted transfer), the speed stays what it was (0 at first).
  float Speed() const { return m_speed; }

 private:
  struct Sample {
    uint32_t timeMs;
    uint64_t bytes;
  };
  std::deque<Sample> m_samples;
  float m_speed = 0;
};

struct DownloadDisplay {
  // The three numbers of the sizes line, in hundredths (truncated): MiB done, MiB in all, MiB/s.
  int32_t doneHundredths = 0;
  int32_t totalHundredths = 0;
  int32_t speedHundredths = 0;
  // Minutes left (1 at least) while the speed is not 0; 0 when it is (the line keeps its text).
  int32_t minutesLeft = 0;
  // 0-100.
  int32_t barPosition = 0;
};

// The numbers for a sample of done bytes out of a total that is not 0.
DownloadDisplay ComputeDownloadDisplay(uint64_t done, uint64_t total, float speed);

}  // namespace orvyn::boot
