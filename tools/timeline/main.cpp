// orvyntimeline <timeline file> [--stages]
// Prints the suite's timeline as a person reads it; with --stages, one line per finished stage
// for scripts: "<program> <stage> <file> <bytes> <milliseconds>".

#include <cinttypes>
#include <cstdio>
#include <string>

#include "suite/timeline/timeline.h"
#include "suite/timeline/timeline_report.h"

int main(int argc, char** argv) {
  const bool stages = argc == 3 && std::string(argv[2]) == "--stages";
  if (argc != 2 && !stages) {
    std::fprintf(stderr, "usage: %s <timeline file> [--stages]\n", argv[0]);
    return 2;
  }
  const auto events = orvyn::suite::ReadTimeline(argv[1]);
  if (stages) {
    for (const auto& stage : orvyn::suite::FindTimelineStages(events)) {
      std::printf("%s %s %s %" PRIu64 " %" PRId64 "\n", stage.program.c_str(), stage.stage.c_str(),
                  stage.file.empty() ? "-" : stage.file.c_str(), stage.bytes,
                  stage.endMs - stage.beginMs);
    }
  } else {
    std::fputs(orvyn::suite::FormatTimeline(events).c_str(), stdout);
  }
  return 0;
}
