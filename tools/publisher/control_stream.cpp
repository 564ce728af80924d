/*
 * Carries two kinds of list over the control line, recorded requests and published patches, with
 * one encoded text record per element. The Write and Read functions pair up through WriteList and
 * ReadList, which differ only in the encoder or decoder handed to them. The patch codec is defined
 * here; the request codec comes from the test server's wire header.
 */
#include "tools/publisher/control_stream.h"

#include <utility>

#include "tools/controlline/wire_fields.h"
#include "tools/testserver/test_server_wire.h"

namespace orvyn::tools {

namespace {

// Each record of the list through `decode`; false when one fails.
template <typename Record, typename Decode>
bool ReadList(ControlLine& line, std::vector<Record>& records, Decode decode) {
  // Old contents go first, so after a failure the vector holds just the records decoded before the
  // bad one.
  records.clear();
  std::vector<std::string> lines;
  if (!line.ReadRecords(lines))
    return false;
  for (const std::string& text : lines) {
    std::optional<Record> record = decode(text);
    if (!record)
      return false;
    records.push_back(std::move(*record));
  }
  return true;
}

template <typename Record, typename Encode>
bool WriteList(ControlLine& line, const std::vector<Record>& records, Encode encode) {
  std::vector<std::string> lines;
  lines.reserve(records.size());
  for (const Record& record : records)
    lines.push_back(encode(record));
  return line.WriteRecords(lines);
}

}  // namespace

std::string EncodePublishedPatch(const PublishedPatch& patch) {
  FieldWriter out;
  // The order of these fields is the format: DecodePublishedPatch reads them back by position, so
  // a change here needs the same change there.
  out.Text(patch.repository);
  out.Text(patch.version);
  out.Text(patch.relativePath);
  out.Number(patch.blockSize);
  out.Number(patch.size);
  out.Text(patch.hashList);
  return out.Take();
}

std::optional<PublishedPatch> DecodePublishedPatch(std::string_view line) {
  FieldReader in(line);
  PublishedPatch patch;
  const bool read = in.Text(patch.repository) && in.Text(patch.version) &&
                    in.Text(patch.relativePath) && in.Number(patch.blockSize) &&
                    in.Number(patch.size) && in.Text(patch.hashList);
  // A record with fields left over is refused too, not just one that is too short.
  if (!read || !in.AtEnd())
    return std::nullopt;
  return patch;
}

bool WriteRequests(ControlLine& line, const std::vector<RecordedRequest>& requests) {
  return WriteList(line, requests, EncodeRecordedRequest);
}

bool ReadRequests(ControlLine& line, std::vector<RecordedRequest>& requests) {
  return ReadList(line, requests, DecodeRecordedRequest);
}

bool WritePatches(ControlLine& line, const std::vector<PublishedPatch>& patches) {
  return WriteList(line, patches, EncodePublishedPatch);
}

bool ReadPatches(ControlLine& line, std::vector<PublishedPatch>& patches) {
  return ReadList(line, patches, DecodePublishedPatch);
}

}  // namespace orvyn::tools
