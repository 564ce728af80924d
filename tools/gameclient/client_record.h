#pragma once
// The record a test or the demo asks for through ORVYN_GAMECLIENT_RECORD: what the client was
// started with and what happened on its link, one "key=value" line each. The session id never
// appears in it: only its SHA-1. The file is made by this user alone (mode 0600), written whole
// first and then only appended to.

#include <string>

#include "tools/gameclient/client_arguments.h"

namespace orvyn::tools {

inline constexpr const char* RECORD_VARIABLE = "ORVYN_GAMECLIENT_RECORD";

class ClientRecord {
 public:
  // No file when the path is empty.
  explicit ClientRecord(std::string path);

  // program=game|trial, client=dx9|dx11, valid, problem, then every argument.
  bool WriteStart(ClientMode mode, bool dx11, const ArgumentCheck& check);
  // event=<text>
  bool Append(const std::string& event);

  static std::string SessionIdDigest(const std::string& sessionId);

 private:
  std::string m_path;
};

}  // namespace orvyn::tools
