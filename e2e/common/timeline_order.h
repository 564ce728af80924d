#pragma once
// The events of a chain that must come in an order, others coming between.
#include <string>
#include <vector>

#include "suite/timeline/timeline.h"

namespace orvyn::e2e {

struct Step {
  std::string program;
  std::string event;
  std::string detail;  // "key=value" the event must hold, or empty
};

// Each step is found in the timeline after the one before it, from the program it belongs to.
void ExpectInOrder(const std::vector<suite::TimelineEvent>& events, const std::vector<Step>& steps);

}  // namespace orvyn::e2e
