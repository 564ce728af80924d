#pragma once
// The text form in which a scripted answer and a logged request cross the control channel of
// the host's server program: one line of blank-separated fields, every text hex-encoded.

#include <optional>
#include <string>
#include <string_view>

#include "tools/testserver/test_server.h"

namespace orvyn::tools {

std::string EncodeTestResponse(const TestResponse& response);
std::optional<TestResponse> DecodeTestResponse(std::string_view line);

std::string EncodeRecordedRequest(const RecordedRequest& request);
std::optional<RecordedRequest> DecodeRecordedRequest(std::string_view line);

// One field: a text as "=" followed by its bytes in hex ("=" alone for an empty text).
std::string EncodeWireText(std::string_view text);
std::optional<std::string> DecodeWireText(std::string_view field);

}  // namespace orvyn::tools
