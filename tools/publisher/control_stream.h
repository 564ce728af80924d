#pragma once
// What the publisher's control channel lists (publisher_control.h): the requests its servers
// logged and the patches it publishes, each list as the control line's records, one a line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/controlline/control_line.h"
#include "tools/publisher/publisher_data.h"
#include "tools/testserver/test_server.h"

namespace orvyn::tools {

std::string EncodePublishedPatch(const PublishedPatch& patch);
std::optional<PublishedPatch> DecodePublishedPatch(std::string_view line);

bool WriteRequests(ControlLine& line, const std::vector<RecordedRequest>& requests);
// False when the list is cut short or a record is malformed.
bool ReadRequests(ControlLine& line, std::vector<RecordedRequest>& requests);
bool WritePatches(ControlLine& line, const std::vector<PublishedPatch>& patches);
bool ReadPatches(ControlLine& line, std::vector<PublishedPatch>& patches);

}  // namespace orvyn::tools
