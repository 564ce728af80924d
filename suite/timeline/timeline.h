#pragma once
// The suite's timeline: when ORVYN_TIMELINE names a file, each program of the start chain appends
// one line per step it reaches, "<wall-clock ms> <program> <event>[ <details>]", so that the demo,
// the end-to-end tests and the chain benchmark read the whole chain from the processes' own
// clocks. Details are "key=value" words. Nothing secret goes into them: never the encoded
// argument string, never a session id.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvyn::suite {

inline constexpr const char* TIMELINE_VARIABLE = "ORVYN_TIMELINE";

// The programs' names in the timeline.
inline constexpr const char* TIMELINE_BOOT = "boot";
inline constexpr const char* TIMELINE_LAUNCHER = "launcher";
inline constexpr const char* TIMELINE_UPDATER = "updater";
inline constexpr const char* TIMELINE_GAME_CLIENT = "gameclient";

// Appends one line to the file ORVYN_TIMELINE names (nothing when it is unset or empty). A
// program's work never depends on it: a line that cannot be written is dropped.
void RecordTimelineEvent(std::string_view program, std::string_view event,
                         std::string_view details = {});

// The same to a given file with a given time; false when the line could not be written whole.
// The line goes out in one append, so lines of several processes never interleave.
bool AppendTimelineLine(const std::string& path, int64_t wallMs, std::string_view program,
                        std::string_view event, std::string_view details);

// Milliseconds since the epoch on the real wall clock (never the suite's scaled test clock, so
// lines of processes run at different scales still line up).
int64_t TimelineNowMs();

struct TimelineEvent {
  int64_t wallMs = 0;
  std::string program;
  std::string event;
  std::string details;

  // The value of "key=value" among the details, if present.
  std::optional<std::string> Detail(std::string_view key) const;
};

// The file's well-formed lines in file order (a torn or malformed line is skipped).
std::vector<TimelineEvent> ReadTimeline(const std::string& path);
std::optional<TimelineEvent> ParseTimelineLine(std::string_view line);

// "key=value" for a detail word; the value's blanks and control characters become '_' so the word
// stays one word.
std::string TimelineDetail(std::string_view key, std::string_view value);
std::string TimelineDetail(std::string_view key, uint64_t value);
// "file=<name> bytes=<size>" of a file (its name without its folder; its size as it is now, 0 when
// it cannot be read), as stages record the file they work on.
std::string TimelineFileDetails(const std::string& path);

}  // namespace orvyn::suite
