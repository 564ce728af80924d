/*
 * Composes the record's text and leaves the file work to the record file helpers. WriteStart
 * replaces the whole file and Append adds one event line, so WriteStart has to come first or it
 * wipes the events. With an empty path both do nothing and report success.
 */
#include "tools/gameclient/client_record.h"

#include <cstdio>

#include "foundation/codec/sha1_context.h"
#include "tools/gameclient/record_file.h"

namespace orvyn::tools {
namespace {

// Line breaks inside a value would start a new key.
std::string OneLine(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c == '\n' || c == '\r')
      c = ' ';
  }
  return out;
}

}  // namespace

ClientRecord::ClientRecord(std::string path) : m_path(std::move(path)) {}

std::string ClientRecord::SessionIdDigest(const std::string& sessionId) {
  foundation::Sha1Context context;
  context.Reset();
  context.Input(sessionId.data(), static_cast<std::uint32_t>(sessionId.size()));
  std::uint8_t digest[foundation::kSha1DigestSize];
  context.Result(digest);
  std::string hex = "sha1:";
  // Two hex digits and the closing NUL that snprintf writes.
  char pair[3];
  for (std::uint8_t byte : digest) {
    std::snprintf(pair, sizeof(pair), "%02x", byte);
    hex += pair;
  }
  return hex;
}

bool ClientRecord::WriteStart(ClientMode mode, bool dx11, const ArgumentCheck& check) {
  if (m_path.empty())
    return true;
  // The problem can quote an unexpected key just as it was received, so it needs OneLine as much
  // as the values do.
  std::string text = std::string("program=") + (mode == ClientMode::Trial ? "trial" : "game") +
                     "\nclient=" + (dx11 ? "dx11" : "dx9") +
                     "\nvalid=" + (check.valid ? "1" : "0") +
                     "\nproblem=" + OneLine(check.problem) + "\n";
  for (const auto& [key, value] : check.values) {
    text += "arg." + OneLine(key) + "=" +
            (key == SESSION_ID_KEY ? SessionIdDigest(value) : OneLine(value)) + "\n";
  }
  return ReplaceRecordFile(m_path, text);
}

bool ClientRecord::Append(const std::string& event) {
  if (m_path.empty())
    return true;
  return AppendToRecordFile(m_path, "event=" + OneLine(event) + "\n");
}

}  // namespace orvyn::tools
