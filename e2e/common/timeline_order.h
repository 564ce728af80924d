#pragma once
// The events of a chain that must come in an order, others coming between.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "suite/timeline/timeline.h"

namespace orvyn::e2e {

struct Step {
  std::string program;
  std::string event;
  std::string detail;  // "key=value" the event must hold, or empty
};

// The first event of the program from index `from` on that `accept` (when given) takes.
std::optional<suite::TimelineEvent> FindEvent(
    const std::vector<suite::TimelineEvent>& events, const std::string& program,
    const std::string& event, size_t from,
    const std::function<bool(const suite::TimelineEvent&)>& accept);

// Each step is found in the timeline after the one before it, from the program it belongs to.
void ExpectInOrder(const std::vector<suite::TimelineEvent>& events, const std::vector<Step>& steps);

}  // namespace orvyn::e2e
