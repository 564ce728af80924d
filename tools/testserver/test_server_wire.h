#pragma once
// The records in which a scripted answer and a logged request cross a control line
// (tools/controlline): the host's server program's, and the publisher program's for its logs.

#include <optional>
#include <string>
#include <string_view>

#include "tools/controlline/wire_fields.h"
#include "tools/testserver/test_server.h"

namespace orvyn::tools {

std::string EncodeTestResponse(const TestResponse& response);
std::optional<TestResponse> DecodeTestResponse(std::string_view line);

std::string EncodeRecordedRequest(const RecordedRequest& request);
std::optional<RecordedRequest> DecodeRecordedRequest(std::string_view line);

}  // namespace orvyn::tools
