/*
 * Turns answers and logged requests into lines of fields and back. The fields carry no names, so
 * their order is the format: an encoder and its decoder must list them in the same order, and a
 * field added to one belongs at the same place in the other. A decoder yields a value only when
 * each field reads and nothing is left over.
 */
#include "tools/testserver/test_server_wire.h"

#include <cstdint>

namespace orvyn::tools {

std::string EncodeTestResponse(const TestResponse& response) {
  FieldWriter out;
  out.Number(static_cast<std::uint64_t>(response.status));
  out.Text(response.reason);
  out.Pairs(response.headers);
  out.Text(response.body);
  out.Optional(response.patternSize);
  out.Text(response.bodyFile);
  out.OptionalText(response.rawHead);
  // Flags cross as 1 or 0; the decoder takes any non-zero number as true.
  out.Number(response.chunked ? 1 : 0);
  out.Number(response.chunkSize);
  out.Number(response.honourRanges ? 1 : 0);
  out.Number(static_cast<std::uint64_t>(response.headDelay.count()));
  out.Optional(response.stallAfter);
  out.Optional(response.resetAfter);
  out.Optional(response.corruptOffset);
  out.Number(response.closeWithoutResponse ? 1 : 0);
  out.Text(response.bodyRoot);
  return out.Take();
}

std::optional<TestResponse> DecodeTestResponse(std::string_view line) {
  FieldReader in(line);
  TestResponse response;
  int chunked = 0, ranges = 0, close = 0;
  std::uint64_t delay = 0;
  // The chain reads from left to right and stops at the first field that fails, so no later field
  // is read from a wrong position.
  const bool read =
      in.Number(response.status) && in.Text(response.reason) && in.Pairs(response.headers) &&
      in.Text(response.body) && in.Optional(response.patternSize) && in.Text(response.bodyFile) &&
      in.OptionalText(response.rawHead) && in.Number(chunked) && in.Number(response.chunkSize) &&
      in.Number(ranges) && in.Number(delay) && in.Optional(response.stallAfter) &&
      in.Optional(response.resetAfter) && in.Optional(response.corruptOffset) && in.Number(close) &&
      in.Text(response.bodyRoot);
  // Leftover input means the sender used another layout, so the line is refused.
  if (!read || !in.AtEnd())
    return std::nullopt;
  response.chunked = chunked != 0;
  response.honourRanges = ranges != 0;
  response.closeWithoutResponse = close != 0;
  response.headDelay = std::chrono::milliseconds(delay);
  return response;
}

std::string EncodeRecordedRequest(const RecordedRequest& request) {
  FieldWriter out;
  out.Text(request.method);
  out.Text(request.target);
  out.Text(request.version);
  out.Pairs(request.headers);
  out.Text(request.rawHead);
  out.Text(request.body);
  // Sent separately because a logged body may be cut short, and its length would then not give the
  // whole size.
  out.Number(request.bodySize);
  return out.Take();
}

std::optional<RecordedRequest> DecodeRecordedRequest(std::string_view line) {
  FieldReader in(line);
  RecordedRequest request;
  const bool read = in.Text(request.method) && in.Text(request.target) &&
                    in.Text(request.version) && in.Pairs(request.headers) &&
                    in.Text(request.rawHead) && in.Text(request.body) &&
                    in.Number(request.bodySize);
  if (!read || !in.AtEnd())
    return std::nullopt;
  return request;
}

}  // namespace orvyn::tools
