#pragma once
// The client's start on the suite's timeline (suite/timeline).
#include "tools/gameclient/game_client.h"

namespace orvyn::tools {

// What the client received: every value but the session id.
void RecordStartOnTimeline(const GameClientStart& start);

}  // namespace orvyn::tools
