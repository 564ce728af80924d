/*
 * Searches a timeline by forward scans: one returns the first matching event, the other walks a
 * list of steps with a single index that never moves back.
 */
#include "e2e/common/timeline_order.h"

#include <gtest/gtest.h>

namespace orvyn::e2e {

std::optional<suite::TimelineEvent> FindEvent(
    const std::vector<suite::TimelineEvent>& events, const std::string& program,
    const std::string& event, size_t from,
    const std::function<bool(const suite::TimelineEvent&)>& accept) {
  for (size_t i = from; i < events.size(); ++i) {
    if (events[i].program == program && events[i].event == event && (!accept || accept(events[i])))
      return events[i];
  }
  return std::nullopt;
}

void ExpectInOrder(const std::vector<suite::TimelineEvent>& events,
                   const std::vector<Step>& steps) {
  size_t at = 0;
  for (const Step& step : steps) {
    // The added spaces make the detail match whole words: "current=1" does not match "current=10".
    while (
        at < events.size() &&
        !(events[at].program == step.program && events[at].event == step.event &&
          (step.detail.empty() ||
           (" " + events[at].details + " ").find(" " + step.detail + " ") != std::string::npos))) {
      ++at;
    }
    ASSERT_LT(at, events.size()) << step.program << " " << step.event << " " << step.detail;
    // Moves past the matched event, so two equal steps need two events.
    ++at;
  }
}

}  // namespace orvyn::e2e
