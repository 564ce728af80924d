#pragma once
// The peer's flood: another program of the user that tries to crowd the windows of the runtime
// folder out. Internal to the copy-data tests.
#include <cstddef>
#include <string>

// Until SIGTERM: against every window of the runtime folder, as many idle connections held as
// it will take (up to `held` each) and frames of a forged report sent as fast as they go, each
// on a connection of its own that is dropped at once. Writes what it did to `stats` at the end.
// The exit code; 2 where there is no such flood (Windows: a window has no backlog to fill).
int Flood(size_t held, const std::string& stats);
