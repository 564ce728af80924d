#pragma once
// The peer as a program of the user that leaves entries of a class in the runtime folder which
// are no peer's: a FIFO where a class entry belongs, windows whose listener never takes a
// connection, and windows whose listener queues connections but never answers. Internal to the
// copy-data tests and the tests of whole programs.
#include <cstddef>
#include <string>

// Places the entries, each newer than any window made meanwhile, prints "squatting" and holds
// them until killed: `full` windows of the class whose listener's queue is full, `queuing` ones
// whose listener queues connections and never takes one, and one FIFO named as a class entry.
// The exit code; 2 where there is no such folder (Windows).
int Squat(const std::string& className, size_t full, size_t queuing);
