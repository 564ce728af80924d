#pragma once
// The timeline as a person reads it: each event at its time from the first one, and for a stage
// that ends ("<stage>-end" after "<stage>-begin" of the same program and file) with a byte count,
// how long it took and how fast it went.
#include <optional>
#include <string>
#include <vector>

#include "suite/timeline/timeline.h"

namespace orvyn::suite {

struct TimelineStage {
  std::string program;
  std::string stage;  // "download", "install", ...
  std::string file;
  uint64_t bytes = 0;
  int64_t beginMs = 0;
  int64_t endMs = 0;

  // Bytes per second; none when the stage took no measurable time.
  std::optional<double> BytesPerSecond() const;
};

// Every stage that began and ended, in the order of their ends.
std::vector<TimelineStage> FindTimelineStages(const std::vector<TimelineEvent>& events);

// One line per event: "+<seconds> s  <program>  <event>  <details>", a stage's end followed by
// its duration and speed.
std::string FormatTimeline(const std::vector<TimelineEvent>& events);

}  // namespace orvyn::suite
