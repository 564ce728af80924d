#pragma once
// Why the display could not be opened, for the programs' logs: InitializeUi only says that it
// could not. A second connection is tried here and its failure described.
#include <string>

namespace orvyn::platform {

struct DisplayFailure {
  // One line for the log: the display's name and what went wrong.
  std::string reason;
  // A display is named and could not be reached, or answers now: its server may be starting,
  // or restarting after its last client left (it drops the connections being set up then).
  // False when none is named or the name cannot be used.
  bool mayAnswerLater = false;
};

DisplayFailure DescribeDisplayFailure();

}  // namespace orvyn::platform
