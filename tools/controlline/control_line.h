#pragma once
// A loopback control channel of a tool's program (the test server's, the publisher's): one
// connected stream socket on which the controller writes a command as a line of text, a word and
// what follows it, and the program answers with a line, or with a line that counts the record
// lines following it (wire_fields.h). Both ends use it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sockets/socket_api.h"

namespace orvyn::tools {

// A command line split at its first blank.
struct ControlCommand {
  std::string_view word;
  std::string_view rest;
};
ControlCommand SplitControlCommand(std::string_view line);

class ControlLine {
 public:
  // Takes the connected socket; it is closed with the line.
  ControlLine(platform::SocketApi& api, platform::SocketHandle socket);
  ~ControlLine();
  ControlLine(const ControlLine&) = delete;
  ControlLine& operator=(const ControlLine&) = delete;

  // False at the end of the stream or on an error (a receive time-out among them).
  bool ReadLine(std::string& line);
  bool WriteLine(std::string_view line);
  // The answer's line to the command; none when the command could not be sent or no answer came.
  std::optional<std::string> Ask(std::string_view command);

  // A count line, then the records, one line each.
  bool WriteRecords(const std::vector<std::string>& records);
  // As many lines as the count line says; false when the count is unreadable or a line is missing.
  bool ReadRecords(std::vector<std::string>& records);
  // The `count` record lines that an answer announced.
  bool ReadRecordLines(std::uint64_t count, std::vector<std::string>& records);

 private:
  bool Fill();
  bool WriteAll(std::string_view bytes);

  platform::SocketApi& m_api;
  platform::SocketHandle m_socket;
  std::string m_buffer;
};

}  // namespace orvyn::tools
