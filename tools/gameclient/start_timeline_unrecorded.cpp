#include "tools/gameclient/start_timeline.h"

namespace orvyn::tools {

// A build without the suite's timeline (the Windows one for now) has nowhere to record it.
void RecordStartOnTimeline(const GameClientStart&) {}

}  // namespace orvyn::tools
