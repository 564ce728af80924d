/*
 * Pairs each "-begin" event with a later "-end" event of the same program, stage name and file,
 * and works out how long the stage took and how fast it went. MatchStages does the pairing in one
 * pass and returns one slot per event, filled only where that event ends a stage.
 * FindTimelineStages collects the filled slots, while FormatTimeline prints every event and adds
 * the summary from the slot with the same index. No state is kept between calls.
 */
#include "suite/timeline/timeline_report.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>

namespace orvyn::suite {
namespace {

constexpr const char* BEGIN_SUFFIX = "-begin";
constexpr const char* END_SUFFIX = "-end";

// The strict comparison refuses a bare "-begin" or "-end", so a stage name is never empty.
bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() > suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

using StageKey = std::tuple<std::string, std::string, std::string>;

// The event must already be known to end with the suffix: "download-end" less 4 characters gives
// "download". Events without a file detail share the empty file name and still pair up.
StageKey KeyOf(const TimelineEvent& event, const std::string& suffix) {
  return {event.program, event.event.substr(0, event.event.size() - suffix.size()),
          event.Detail("file").value_or("")};
}

std::string Seconds(int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(ms) / 1000.0);
  return text;
}

// 5242880 bytes in 2000 ms read as "(5.0 MiB in 2.000 s, 2.5 MiB/s)"; without a rate the last part
// is left out.
std::string DescribeStage(const TimelineStage& stage) {
  char text[128];
  const double mib = static_cast<double>(stage.bytes) / (1024.0 * 1024.0);
  if (const auto rate = stage.BytesPerSecond()) {
    std::snprintf(text, sizeof text, "(%.1f MiB in %s s, %.1f MiB/s)", mib,
                  Seconds(stage.endMs - stage.beginMs).c_str(), *rate / (1024.0 * 1024.0));
  } else {
    std::snprintf(text, sizeof text, "(%.1f MiB in %s s)", mib,
                  Seconds(stage.endMs - stage.beginMs).c_str());
  }
  return text;
}

}  // namespace

std::optional<double> TimelineStage::BytesPerSecond() const {
  // A wall clock can be set back between the two events, so a negative span is refused along with
  // zero.
  if (endMs <= beginMs)
    return std::nullopt;
  return static_cast<double>(bytes) * 1000.0 / static_cast<double>(endMs - beginMs);
}

namespace {

// For each event, the stage it ends, if it ends one.
std::vector<std::optional<TimelineStage>> MatchStages(const std::vector<TimelineEvent>& events) {
  std::vector<std::optional<TimelineStage>> ends(events.size());
  std::map<StageKey, int64_t> open;
  for (size_t i = 0; i < events.size(); ++i) {
    const TimelineEvent& event = events[i];
    if (EndsWith(event.event, BEGIN_SUFFIX)) {
      // A repeated begin replaces the earlier time, so the stage counts from the latest one.
      open[KeyOf(event, BEGIN_SUFFIX)] = event.wallMs;
      continue;
    }
    if (!EndsWith(event.event, END_SUFFIX))
      continue;
    const StageKey key = KeyOf(event, END_SUFFIX);
    const auto begun = open.find(key);
    if (begun == open.end())
      continue;
    TimelineStage stage;
    std::tie(stage.program, stage.stage, stage.file) = key;
    stage.beginMs = begun->second;
    stage.endMs = event.wallMs;
    // A missing or non-numeric byte count becomes 0; a count on the begin event is not used.
    stage.bytes = std::strtoull(event.Detail("bytes").value_or("0").c_str(), nullptr, 10);
    // Once closed, the stage needs a new begin before another end can match.
    open.erase(begun);
    ends[i] = std::move(stage);
  }
  return ends;
}

}  // namespace

std::vector<TimelineStage> FindTimelineStages(const std::vector<TimelineEvent>& events) {
  std::vector<TimelineStage> stages;
  for (auto& stage : MatchStages(events)) {
    if (stage)
      stages.push_back(std::move(*stage));
  }
  return stages;
}

std::string FormatTimeline(const std::vector<TimelineEvent>& events) {
  std::string out;
  if (events.empty())
    return out;
  // The first line in the file is the zero point, so an event with an earlier clock time shows a
  // negative offset.
  const int64_t start = events.front().wallMs;
  const auto ends = MatchStages(events);
  for (size_t i = 0; i < events.size(); ++i) {
    const TimelineEvent& event = events[i];
    char head[96];
    std::snprintf(head, sizeof head, "%+9.3f s  %-10s  %-16s",
                  static_cast<double>(event.wallMs - start) / 1000.0, event.program.c_str(),
                  event.event.c_str());
    out += head;
    if (!event.details.empty())
      out += "  " + event.details;
    if (ends[i])
      out += "  " + DescribeStage(*ends[i]);
    out += "\n";
  }
  return out;
}

}  // namespace orvyn::suite
