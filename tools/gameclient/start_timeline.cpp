/*
 * Joins the start's mode, build, check result and received values into one line of details and
 * records it as a single "start" event.
 */
#include "tools/gameclient/start_timeline.h"

#include <string>

#include "suite/timeline/timeline.h"

namespace orvyn::tools {

void RecordStartOnTimeline(const GameClientStart& start) {
  using suite::TimelineDetail;
  std::string details =
      TimelineDetail("program", start.mode == ClientMode::Trial ? "trial" : "game") + " " +
      TimelineDetail("client", start.dx11 ? "dx11" : "dx9") + " " +
      TimelineDetail("valid", start.check.valid ? "1" : "0");
  for (const auto& [key, value] : start.check.values) {
    // Matched by exact key; the other pairs follow in the container's order.
    if (key != SESSION_ID_KEY)
      details += " " + TimelineDetail(key, value);
  }
  suite::RecordTimelineEvent(suite::TIMELINE_GAME_CLIENT, "start", details);
}

}  // namespace orvyn::tools
