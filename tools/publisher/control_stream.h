#pragma once
// The publisher's control channel on one connected loopback stream socket: lines of text, and
// counted runs of bytes for what a line announces (request bodies). Both ends use it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sockets/socket_api.h"
#include "tools/publisher/publisher_data.h"
#include "tools/testserver/test_server.h"

namespace orvyn::tools {

class ControlStream {
 public:
  // Takes the connected socket; it is closed with the stream.
  ControlStream(platform::SocketApi& api, platform::SocketHandle socket);
  ~ControlStream();
  ControlStream(const ControlStream&) = delete;
  ControlStream& operator=(const ControlStream&) = delete;

  // False at the end of the stream or on an error (a receive time-out among them).
  bool ReadLine(std::string& line);
  bool ReadBytes(std::size_t count, std::string& bytes);
  bool Write(const std::string& bytes);

  bool WriteRequests(const std::vector<RecordedRequest>& requests);
  bool ReadRequests(std::vector<RecordedRequest>& requests);
  bool WritePatches(const std::vector<PublishedPatch>& patches);
  bool ReadPatches(std::vector<PublishedPatch>& patches);

 private:
  bool Fill();
  // The line that counts the items of a list.
  bool ReadCount(std::uint64_t& count);
  // One line of `count` fields.
  bool ReadFields(char separator, std::size_t count, std::vector<std::string>& fields);

  platform::SocketApi& m_api;
  platform::SocketHandle m_socket;
  std::string m_buffer;
};

}  // namespace orvyn::tools
